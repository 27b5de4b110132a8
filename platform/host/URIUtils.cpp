/*
 * Turns a file into the one text that names it, and back. On the way out the path is made absolute
 * and then escaped unit by unit. On the way in the scheme, query, fragment and server are stripped
 * before the escapes are decoded, so an escaped delimiter stays part of the name. Both directions
 * report failure as an empty optional, which URIUtilsImpl turns into kFalse.
 */
#include "platform/host/URIUtils.h"

#include <algorithm>
#include <cctype>

#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"
#include "platform/tqs/CoreFileUtils.h"

namespace host {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

void EncodeByte(unsigned char byte, const char* keep, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (IsUnreserved(byte) || (byte != 0 && std::string_view(keep).find(static_cast<char>(byte)) !=
                                              std::string_view::npos)) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0x0F]);
}

// UTF-16 unit by unit; only ASCII may stay as it is.
std::string Encode(const std::u16string& text, const char* keep) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t u = text[i];
    std::string bytes;
    if (u < 0x80) {
      EncodeByte(static_cast<unsigned char>(u), keep, out);
      continue;
    }
    if (u < 0x800) {
      // U+00E9 gives the bytes C3 A9, written "%C3%A9".
      bytes = {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))};
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] <= 0xDFFF) {
      // The increment consumes the low surrogate, so the loop does not meet it again. D83D DE00
      // gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written "%F0%9F%98%80".
      const char32_t cp = 0x10000 + ((u - 0xD800) << 10) + (text[++i] - 0xDC00);
      bytes = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
               static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    } else {
      bytes = {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
               static_cast<char>(0x80 | (u & 0x3F))};
    }
    // Every byte here is 0x80 or above, so the keep list is empty and all of them are escaped.
    for (char byte : bytes) EncodeByte(static_cast<unsigned char>(byte), "", out);
  }
  return out;
}

bool IsLocalHost(std::string_view server) {
  constexpr std::string_view kLocalHost = "localhost";
  // The lengths must match first, since std::equal reads as many characters of kLocalHost as
  // server has.
  return server.size() == kLocalHost.size() &&
         std::equal(server.begin(), server.end(), kLocalHost.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Two digits must follow the percent sign: a text ending in "%4" is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high << 4 | low));
    // Steps over both digits, so decoded text is not decoded again: "%2541" gives "%41".
    i += 2;
  }
  return out;
}

// Both methods assign out only on success, so the caller's value survives a kFalse.
class URIUtilsImpl final : public CQzUnknown<IURIUtils> {
 public:
  explicit URIUtilsImpl(IQzUnknown* boss) : CQzUnknown<IURIUtils>(boss) {}

  bool16 FileToURI(const FVFile& file, URI& out) override {
    const auto text = FileToURIText(file);
    if (!text) return kFalse;
    out = URI(*text);
    return kTrue;
  }
  bool16 URIToFile(const URI& uri, FVFile& out) override {
    const auto file = URITextToFile(uri.GetURI());
    if (!file) return kFalse;
    out = *file;
    return kTrue;
  }
};

}  // namespace

std::optional<std::string> FileToURIText(const FVFile& file) {
  if (file.IsEmpty()) return std::nullopt;
  const vendra::tqs::TqPath full = vendra::tqs::CoreFileUtils::AbsolutePath(file.GetTqFile());
  if (full.IsEmpty()) return std::nullopt;
  return "file:" + Encode(full.GetPath(vendra::tqs::kTqPathPlatform).Units(), "/\\:");
}

std::optional<FVFile> URITextToFile(const std::string& text) {
  constexpr std::string_view kScheme = "file:";
  // The match is case-sensitive: "FILE:/p" is refused.
  if (text.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
  std::string_view rest = std::string_view(text).substr(kScheme.size());
  // Query and fragment are not part of a file's name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    // Only this machine has local files: no host, or "localhost".
    const size_t slash = rest.find('/', 2);
    // The server starts at 2, so its length is slash - 2: "//localhost/p" has its slash at 11 and
    // yields 9 characters. With no slash, npos takes all that is left.
    const std::string_view server = rest.substr(2, slash == std::string_view::npos ? slash : slash - 2);
    if (!server.empty() && !IsLocalHost(server)) return std::nullopt;
    // The slash stays as the start of the path. A server with no path leaves nothing, which the
    // empty test below refuses.
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  const auto decoded = Decode(rest);
  if (!decoded || decoded->empty()) return std::nullopt;
  // A NUL ends the name where the system reads it: "/a%00b" would open "/a".
  if (decoded->find('\0') != std::string::npos) return std::nullopt;
  return FVFile::FromUTF8(*decoded);
}

void RegisterURIUtilsParts() {
  // The two calls are linked by kURIUtilsImpl: the first ties that number to the class, the second
  // makes it answer IID_IURIUTILS on kUtilsBoss.
  RegisterHostImplementation<URIUtilsImpl>(kURIUtilsImpl);
  DeclareClass({kUtilsBoss, false, {{IID_IURIUTILS, kURIUtilsImpl}}});
}

}  // namespace host
