/*
 * Decodes UTF-8 strictly, one sequence per pass, and writes UTF-16, so bad input throws and never
 * yields a partial or replaced text.
 */
#include "pkg/Utf8ToWide.h"

#include <cstdint>

#include "pkg/PackageException.h"

namespace pkg {

std::u16string Utf8ToWide(const std::string& utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    auto lead = static_cast<uint8_t>(utf8[i]);
    uint32_t cp;
    size_t extra;
    // The smallest value that needs this many bytes. It exposes overlong forms: C0 80 decodes to
    // 0, below 0x80, and is refused.
    uint32_t min;
    if (lead < 0x80) {
      cp = lead, extra = 0, min = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F, extra = 1, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F, extra = 2, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07, extra = 3, min = 0x10000;
    } else {
      ThrowPackageError(kErrBadArgument);
    }
    if (utf8.size() - i - 1 < extra) ThrowPackageError(kErrBadArgument);
    for (size_t k = 1; k <= extra; ++k) {
      auto next = static_cast<uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) ThrowPackageError(kErrBadArgument);
      cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      ThrowPackageError(kErrBadArgument);
    }
    if (cp >= 0x10000) {
      // Splits the 20 bits left after the subtraction: U+1F600 gives 0xF600, so the pair is D83D
      // DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += extra + 1;
  }
  return out;
}

std::string NativePath(const std::string& utf8) {
  // Called only for its throw on malformed text; the result is dropped.
  Utf8ToWide(utf8);
  if (utf8.find('\0') != std::string::npos) ThrowPackageError(kErrBadArgument);
  return utf8;
}

}  // namespace pkg
