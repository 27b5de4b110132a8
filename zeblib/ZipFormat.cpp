/*
 * Compares, folds and classifies entry names byte by byte, independent of locale, so UTF-8
 * sequences pass through unchanged.
 */
#include "zeblib/ZipFormat.h"

namespace zeblib::zipformat {

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool NamesEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldAscii(c);
  return folded;
}

bool NeedsUtf8Flag(std::string_view name) {
  for (char c : name) {
    // Where char is signed, a byte such as 0xC3 would be negative and miss the test without the
    // cast.
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace zeblib::zipformat
