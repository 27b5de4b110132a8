// TqLocale: the few locale-dependent text operations the libraries need,
// done without ever changing the process's locale.
//
// Case folding follows the user's character-type locale when it is a UTF-8
// one, else the built-in UTF-8 locale, so that names that differ only in the
// case of a non-ASCII letter still match under a plain "C" environment.
// Numbers are always read the "C" way, whatever the user's locale writes.
#ifndef PLATFORM_TQS_TQLOCALE_H_
#define PLATFORM_TQS_TQLOCALE_H_

namespace vendra::tqs {

class TqLocale {
 public:
  // The lower-case form of a code point; the code point itself when it has none.
  static char32_t ToLower(char32_t c);
  // strtod in the "C" locale over the longest prefix of `text` that is a
  // number; 0 when none is.
  static double ParseDouble(const char* text);
};

}  // namespace vendra::tqs

#endif  // PLATFORM_TQS_TQLOCALE_H_
