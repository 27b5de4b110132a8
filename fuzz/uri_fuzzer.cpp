// Fuzzes URI parsing and the percent codec over arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tqs/TqString.h"
#include "zeblib/URI.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  zeblib::URI uri(text);
  const std::string printed = uri.ToString();
  for (char c : printed) Check(static_cast<unsigned char>(c) < 0x80);
  zeblib::URI again(printed);
  again.Validate();
  (void)(again == uri);
  vendra::tqs::TqFile file;
  again.ToFile(file);
  vendra::tqs::TqPath path;
  vendra::tqs::TqString host;
  again.GetNetworkPath(path, &host);
  vendra::tqs::TqPathComponent name;
  again.GetName(name);

  zeblib::URI assigned(vendra::tqs::UTF8ToTqString(text));
  (void)assigned.ToString();

  // Whatever decodes, encodes and decodes back to itself.
  vendra::tqs::TqString decoded;
  zeblib::PercentDecode(text, decoded);
  std::string encoded;
  zeblib::PercentEncodeUTF8(decoded, "/?", encoded);
  vendra::tqs::TqString back;
  zeblib::PercentDecode(encoded, back);
  Check(back == decoded);
  return 0;
}
