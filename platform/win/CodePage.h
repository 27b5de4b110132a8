// Conversion between wide (UTF-16) text and the platform's narrow text.
//
// On Windows narrow text is in the ANSI code page; here the narrow platform
// encoding is UTF-8. The conversion is strict: text that has no narrow form
// (a lone surrogate) fails instead of being replaced, so that a caller never
// hands on silently changed text. Header-only, so the stand-in libraries can
// use it without linking the platform library.
#ifndef PLATFORM_WIN_CODEPAGE_H_
#define PLATFORM_WIN_CODEPAGE_H_

#include <string>
#include <string_view>

namespace win {

// UTF-16 to UTF-8; false (and *out unspecified) when `wide` is not well formed.
inline bool WideToNarrow(std::u16string_view wide, std::string* out) {
  out->clear();
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (c >> 12)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (c >> 18)));
      out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

}  // namespace win

#endif  // PLATFORM_WIN_CODEPAGE_H_
