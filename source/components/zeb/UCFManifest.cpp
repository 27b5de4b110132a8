#include "source/components/zeb/UCFManifest.h"

namespace zeb {
namespace {

bool IsWritable(const std::string& name) {
  for (unsigned char c : name) {
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

void AppendEscaped(std::string& out, const std::string& name) {
  for (char c : name) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
}

}  // namespace

std::string UCFManifestText(const std::vector<WideString>& names) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<document>\n";
  for (const WideString& name : names) {
    const std::string utf8 = name.ToUTF8();
    if (!IsWritable(utf8)) continue;
    text += "\t<entry asset=\"";
    AppendEscaped(text, utf8);
    text += "\"/>\n";
  }
  text += "</document>\n";
  return text;
}

}  // namespace zeb
