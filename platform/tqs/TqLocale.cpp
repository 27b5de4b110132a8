#include "platform/tqs/TqLocale.h"

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <wctype.h>

namespace vendra::tqs {
namespace {

// The character-type locale for case folding, made once and never freed.
locale_t FoldingLocale() {
  static const locale_t folding = [] {
    locale_t user = newlocale(LC_CTYPE_MASK, "", nullptr);
    if (user != nullptr && strcmp(nl_langinfo_l(CODESET, user), "UTF-8") == 0) return user;
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (utf8 != nullptr) {
      if (user != nullptr) freelocale(user);
      return utf8;
    }
    return user != nullptr ? user : newlocale(LC_CTYPE_MASK, "C", nullptr);
  }();
  return folding;
}

locale_t NumericLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

}  // namespace

char32_t TqLocale::ToLower(char32_t c) {
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), FoldingLocale()));
}

double TqLocale::ParseDouble(const char* text) { return strtod_l(text, nullptr, NumericLocale()); }

}  // namespace vendra::tqs
