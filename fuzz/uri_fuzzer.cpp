// Fuzzes URI parsing and the percent codec over arbitrary text.
//
// What it asserts: a URI's text is ASCII and parses back to the same URI,
// which prints the same text again; whatever decodes encodes and decodes
// back to itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/tqs/TqString.h"
#include "zeblib/URI.h"

using fuzzsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  zeblib::URI uri(text);
  const std::string printed = uri.ToString();
  for (char c : printed) Check(static_cast<unsigned char>(c) < 0x80);
  zeblib::URI again(printed);
  // An empty path other than a "file" URI's is written as "/".
  zeblib::URI expected = uri;
  const vendra::tqs::TqString* scheme = uri.GetComponent(zeblib::kURIScheme);
  const vendra::tqs::TqString* uri_path = uri.GetComponent(zeblib::kURIPath);
  if ((uri_path == nullptr || uri_path->IsEmpty()) && !(scheme != nullptr && *scheme == vendra::tqs::TqString("file"))) {
    expected.SetComponent(zeblib::kURIPath, vendra::tqs::TqString("/"));
  }
  Check(again == expected);
  Check(again.ToString() == printed);
  again.Validate();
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
