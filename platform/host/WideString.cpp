/*
 * Converts WideString to and from UTF-8 by way of TqString, and takes a null pointer as empty
 * text.
 */
#include "platform/host/WideString.h"

#include "platform/tqs/TqString.h"

WideString::WideString(const char16_t* units) : units_(units ? units : u"") {}

WideString WideString::FromUTF8(std::string_view utf8) {
  return WideString(vendra::tqs::UTF8ToTqString(utf8).Units());
}

std::string WideString::ToUTF8() const {
  return vendra::tqs::ToUTF8(vendra::tqs::TqString(units_));
}
