// Fuzzes the processing-instruction pseudo-attribute parser and the number
// parser that reads one of its values.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

#include "platform/tqs/TqString.h"
#include "zeblib/PackageUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vendra::tqs::TqString text =
      vendra::tqs::UTF8ToTqString(std::string_view(reinterpret_cast<const char*>(data), size));
  std::map<vendra::tqs::TqString, vendra::tqs::TqString> attributes;
  zeblib::ParsePseudoAttributes(text, attributes);
  for (const auto& [name, value] : attributes) {
    // Names are ASCII letters only; values never hold a quote.
    for (char16_t c : name.Units()) {
      if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) __builtin_trap();
    }
    if (value.IndexOf(u'"') >= 0) __builtin_trap();
    double number = 0;
    zeblib::StringToDouble(value, number);
  }
  return 0;
}
