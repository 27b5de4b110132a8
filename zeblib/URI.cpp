/*
 * Splits a URI text into optional parts, keeps them decoded, and writes them back percent-encoded.
 * Parse runs Split on the raw text and PercentDecode on each group afterwards, so an escaped
 * delimiter such as "%2F" or "%3F" cannot divide parts. ToString takes the opposite way, part by
 * part, through PercentEncodeUTF8. Questions about local files go through ToFile to a TqFile,
 * those about ftp and http locations through GetNetworkPath, and both kinds of containment test
 * end in IsInside.
 */
#include "zeblib/URI.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/tqs/CoreFileUtils.h"
#include "zeblib/PackageUtils.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;
using vendra::tqs::TqPathComponent;
using vendra::tqs::TqString;

namespace {

using vendra::tqs::CoreFileUtils;
using vendra::tqs::kTqPathPlatform;
using vendra::tqs::kTqPathSlash;

// Characters each part keeps as they are, beside the unreserved ones.
constexpr const char* kExtras[kURIComponentCount] = {"+", "", "/\\:", "/?", "/?"};

constexpr char kHex[] = "0123456789ABCDEF";

// The ranges are spelled out in ASCII, so the C locale has no influence on what gets escaped.
bool IsUnreserved(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// A hexadecimal digit's value; any other character counts as 0.
uint8_t HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return 0;
}

// The input as byte units: "%" and two characters make one unit; a "%" with
// fewer than two characters after it stands for itself.
std::vector<uint8_t> DecodeUnits(std::string_view text) {
  std::vector<uint8_t> units;
  units.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The "%" itself counts in the difference: "%41" at the start gives 3 and decodes to 0x41,
    // while "%4" gives 2 and stays as text.
    if (text[i] == '%' && text.size() - i > 2) {
      units.push_back(static_cast<uint8_t>((HexValue(text[i + 1]) << 4) | HexValue(text[i + 2])));
      i += 2;
    } else {
      units.push_back(static_cast<uint8_t>(text[i]));
    }
  }
  return units;
}

// Group texts of the appendix-B expression; nullopt for a group that took no
// part. False when the expression does not match the whole text.
bool Split(std::string_view text, std::optional<std::string_view> (&groups)[kURIComponentCount]) {
  size_t pos = 0;
  size_t end = text.find_first_of(":/?#");
  // A scheme needs at least one character before its ":", so ":a" is wholly a path. In "a/b:c" the
  // "/" is found first, so there is no scheme either.
  if (end != std::string_view::npos && end > 0 && text[end] == ':') {
    groups[kURIScheme] = text.substr(0, end);
    pos = end + 1;
  }
  if (text.substr(pos, 2) == "//") {
    end = std::min(text.find_first_of("/?#", pos + 2), text.size());
    groups[kURIAuthority] = text.substr(pos + 2, end - pos - 2);
    pos = end;
  }
  end = std::min(text.find_first_of("?#", pos), text.size());
  // This group is set even when it is empty, so after a successful Parse the path is present,
  // unlike the other parts.
  groups[kURIPath] = text.substr(pos, end - pos);
  pos = end;
  if (pos < text.size() && text[pos] == '?') {
    end = std::min(text.find('#', pos), text.size());
    groups[kURIQuery] = text.substr(pos + 1, end - pos - 1);
    pos = end;
  }
  if (pos < text.size()) {  // text[pos] is '#'
    std::string_view fragment = text.substr(pos + 1);
    // "." of the expression matches neither a line feed nor a carriage return.
    if (fragment.find_first_of("\r\n") != std::string_view::npos) return false;
    groups[kURIFragment] = fragment;
  }
  return true;
}

// Walks `file` up one component at a time until it names `folder`, by place
// (PathsEquivalent) or by text; what was walked past is the relative path.
bool IsInside(const TqPath& folder, const TqPath& file, bool byPlace, TqPath* relative) {
  TqPath current = file;
  TqPath rest;
  for (;;) {
    bool same = byPlace ? CoreFileUtils::PathsEquivalent(TqFile(folder), TqFile(current), true)
                        : folder == current;
    // Tested before the size check below, so that a folder with no components, the root, can still
    // match once the walk has used up every component.
    if (same) {
      if (relative) *relative = rest;
      return true;
    }
    if (current.Size() == 0) return false;
    // Inserting at the front keeps the order: for folder "/bag" and file "/bag/a/b.txt", rest
    // becomes "b.txt", then "a/b.txt", and then "/bag" matches. Whole components are removed, so
    // "/bag2/x" does not count as inside "/bag".
    rest.InsertComponent(0, current.GetComponent(current.Size() - 1));
    current = current.GetParent();
  }
}

// Written as they stand, some paths would read back as other parts: after
// no authority, one that begins with "//" as an authority; after no scheme
// either, a first segment with a ":" (not at its start) as a scheme. Those
// characters are written escaped instead.
void KeepPathApart(std::string& path, bool hasScheme, bool hasAuthority) {
  if (hasAuthority) return;
  // Comes before the scheme test because "//" would be read as an authority after a scheme too.
  // "//a" becomes "/%2Fa".
  if (path.compare(0, 2, "//") == 0) path.replace(1, 1, "%2F");
  if (hasScheme) return;
  const size_t segmentEnd = std::min(path.find('/'), path.size());
  const size_t colon = path.find(':');
  // A ":" at the start is harmless since Split takes no empty scheme, and one behind the first "/"
  // is never reached by its scheme search.
  if (colon == std::string::npos || colon == 0 || colon > segmentEnd) return;
  std::string escaped;
  // Only the first segment changes: "a:b/c:d" becomes "a%3Ab/c:d".
  for (size_t i = 0; i < segmentEnd; ++i) escaped += path[i] == ':' ? std::string("%3A") : std::string(1, path[i]);
  path.replace(0, segmentEnd, escaped);
}

}  // namespace

URI& URI::operator=(const URI& other) {
  // The copy is made first, so an exception while copying leaves this URI as it was.
  // Self-assignment works as well.
  URI copy(other);
  for (uint32_t i = 0; i < kURIComponentCount; ++i) std::swap(parts_[i], copy.parts_[i]);
  return *this;
}

bool URI::IsFileScheme() const { return parts_[kURIScheme] && *parts_[kURIScheme] == "file"; }

bool URI::IsEqual(const URI& other) const {
  const bool noCase = IsFileScheme() && other.IsFileScheme();
  for (uint32_t i = 0; i < kURIComponentCount; ++i) {
    const std::optional<TqString>& a = parts_[i];
    const std::optional<TqString>& b = other.parts_[i];
    if (a && b) {
      bool folded = noCase && (i == kURIAuthority || i == kURIPath);
      if (folded ? CompareNoCase(*a, *b) != 0 : *a != *b) return false;
    } else if (a || b) {
      if (!(a ? *a : *b).IsEmpty()) return false;
    }
  }
  return true;
}

std::string& URI::ToString(std::string& out) const {
  out.clear();
  std::string encoded;
  const auto append = [&](uint32_t i) {
    // Dereferences the part without a test; each caller has checked that it is present.
    PercentEncodeUTF8(*parts_[i], kExtras[i], encoded);
    out += encoded;
  };
  // An empty scheme equals an absent one, and a leading ":" reads back as
  // part of the path.
  const bool hasScheme = parts_[kURIScheme] && !parts_[kURIScheme]->IsEmpty();
  if (hasScheme) {
    append(kURIScheme);
    out += ':';
  }
  if (parts_[kURIAuthority]) {
    out += "//";
    append(kURIAuthority);
  }
  if (parts_[kURIPath] && !parts_[kURIPath]->IsEmpty()) {
    PercentEncodeUTF8(*parts_[kURIPath], kExtras[kURIPath], encoded);
    KeepPathApart(encoded, hasScheme, parts_[kURIAuthority].has_value());
    out += encoded;
  } else if (!IsFileScheme()) {
    out += '/';
  }
  if (parts_[kURIQuery]) {
    out += '?';
    append(kURIQuery);
  }
  if (parts_[kURIFragment]) {
    out += '#';
    append(kURIFragment);
  }
  return out;
}

TqString& URI::ToString(TqString& out) const {
  std::string text;
  out = TqString(std::string_view(ToString(text)));  // ASCII only
  return out;
}

std::string URI::ToString() const {
  std::string text;
  return ToString(text);
}

void URI::Parse(std::string_view utf8) {
  Clear();
  std::optional<std::string_view> groups[kURIComponentCount];
  if (!Split(utf8, groups)) return;
  for (uint32_t i = 0; i < kURIComponentCount; ++i) {
    if (!groups[i]) continue;
    TqString decoded;
    if (!PercentDecode(*groups[i], decoded)) {
      // Parts decoded before the bad one are already stored, so they are cleared too and no
      // half-filled URI remains.
      Clear();
      return;
    }
    parts_[i] = std::move(decoded);
  }
}

void URI::Assign(const TqString& text) {
  std::string bytes;
  bytes.reserve(text.UTF16Count());
  for (char16_t unit : text.Units()) {
    if (unit > 0x7F) {
      // Parsing the emptied bytes leaves the path present but empty and the other parts absent.
      bytes.clear();
      break;
    }
    bytes.push_back(static_cast<char>(unit));
  }
  Parse(bytes);
}

void URI::Clear() {
  for (std::optional<TqString>& part : parts_) part.reset();
}

void URI::SetComponent(uint32_t index, const TqString& value) {
  if (index < kURIComponentCount) parts_[index] = value;
}

const TqString* URI::GetComponent(uint32_t index) const {
  // The pointer leads into this URI: it must not be used after the part is cleared, replaced or
  // destroyed with the URI.
  return index < kURIComponentCount && parts_[index] ? &*parts_[index] : nullptr;
}

bool URI::FromFile(const TqFile& file, URI& out) {
  out.Clear();
  if (!file.HasPath()) return false;
  TqPath full = CoreFileUtils::AbsolutePath(file);
  if (full.IsEmpty()) return false;
  out.parts_[kURIScheme] = TqString("file");
  out.parts_[kURIPath] = full.GetPath(kTqPathPlatform);
  // Can still be false, for a path that begins with "//"; `out` then keeps the scheme and path set
  // above.
  return out.Validate();
}

bool URI::ToFile(TqFile& out) const {
  // Query and fragment are ignored. `out` is written only on success.
  if (!IsFileScheme() || !parts_[kURIPath] || parts_[kURIPath]->IsEmpty()) return false;
  if (parts_[kURIAuthority] && !parts_[kURIAuthority]->IsEmpty() &&
      CompareNoCase(*parts_[kURIAuthority], TqString("localhost")) != 0) {
    return false;
  }
  TqPath path(*parts_[kURIPath], kTqPathPlatform);
  if (!path.IsValid()) return false;  // a NUL set through SetComponent
  out.SetPath(path);
  return true;
}

bool URI::Exists() const {
  TqFile file;
  return ToFile(file) && file.Exists();
}

bool URI::GetParent(URI& out) const {
  TqFile file;
  if (!ToFile(file) || !file.HasParentPath()) return false;
  // `out` may be this same URI, because the path has been copied to `file` before FromFile clears
  // `out`.
  return FromFile(TqFile(file.GetParentPath()), out);
}

bool URI::GetName(TqPathComponent& out) const {
  TqFile file;
  if (ToFile(file) && file.GetPath().Size() > 0) {
    out = file.GetName();
    return true;
  }
  TqPath path;
  // A file URI that names the root has no last component and gets here, where its scheme is
  // refused, so the result is false.
  if (GetNetworkPath(path, nullptr) && path.Size() > 0) {
    out = path.GetComponent(path.Size() - 1);
    return true;
  }
  return false;
}

bool URI::GetRelativePath(const URI& other, TqPath* relative) const {
  TqFile base;
  TqFile file;
  // A file URI paired with a remote one fails this test and the network test below, so it ends in
  // false.
  if (ToFile(base) && other.ToFile(file)) return IsFileInFolder(base, file, relative);
  TqPath basePath;
  TqPath otherPath;
  TqString baseHost;
  TqString otherHost;
  if (GetNetworkPath(basePath, &baseHost) && other.GetNetworkPath(otherPath, &otherHost) &&
      baseHost == otherHost) {
    // Remote paths name nothing on this machine: compare them as text.
    return IsInside(basePath.Normalized(), otherPath.Normalized(), false, relative);
  }
  return false;
}

bool URI::GetNetworkPath(TqPath& path, TqString* host) const {
  const std::optional<TqString>& scheme = parts_[kURIScheme];
  if (!scheme || (*scheme != "ftp" && *scheme != "http") || !parts_[kURIAuthority] ||
      !parts_[kURIPath] || parts_[kURIQuery] || parts_[kURIFragment]) {
    return false;
  }
  path = TqPath(*parts_[kURIPath], kTqPathSlash);
  if (host) *host = *parts_[kURIAuthority];
  // When the path turns out empty, `path` and `host` have already been overwritten despite the
  // false result.
  return !path.IsEmpty();
}

bool URI::Validate(uint32_t* error) const {
  const std::optional<TqString>& scheme = parts_[kURIScheme];
  bool schemeOk = scheme && !scheme->IsEmpty() && IsAsciiLetter(scheme->GetChar(0));
  // schemeOk is tested first, which keeps an absent scheme from being dereferenced. "a+b" passes;
  // "1a" has already failed on its first character.
  for (size_t i = 1; schemeOk && i < scheme->UTF16Count(); ++i) {
    char16_t c = scheme->GetChar(i);
    schemeOk = IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
  }
  if (!schemeOk) {
    // The bad-scheme code is 0 and success leaves `error` untouched, so the code means something
    // only after a false result.
    if (error) *error = kURIBadScheme;
    return false;
  }
  if (!CheckPathSyntax()) {
    if (error) *error = kURIBadPath;
    return false;
  }
  return true;
}

bool URI::CheckPathSyntax() const {
  const std::optional<TqString>& path = parts_[kURIPath];
  if (!path || path->IsEmpty()) return true;
  // Without the "/" the path would run into the authority: "h" and "a" would be written as "//ha".
  // An authority that is present but empty counts here.
  if (parts_[kURIAuthority]) return path->GetChar(0) == u'/';
  return !(path->GetChar(0) == u'/' && path->GetChar(1) == u'/');
}

void PercentEncode(const TqString& text, std::string& out) { PercentEncodeUTF8(text, nullptr, out); }

void PercentEncodeUTF8(const TqString& text, const char* extra, std::string& out) {
  out.clear();
  // Three characters per unit is exact for escaped ASCII but only an estimate otherwise: U+20AC is
  // one unit and takes nine.
  out.reserve(text.UTF16Count() * 3);
  const std::u16string& u = text.Units();
  const auto escaped = [&](uint32_t byte) { PercentEncodeByte(static_cast<uint8_t>(byte), nullptr, out); };
  char bytes[4];
  for (size_t i = 0; i < u.size();) {
    // NextCodePoint moves i on, by two units for a surrogate pair, which is why the loop has no
    // step of its own.
    char32_t c = vendra::tqs::NextCodePoint(u, i);
    if (c < 0x80) {
      PercentEncodeByte(static_cast<uint8_t>(c), extra, out);
      continue;
    }
    // A lone surrogate keeps its three-byte form, so the text comes back whole.
    for (size_t k = 0, n = vendra::tqs::EncodeUTF8(c, bytes); k < n; ++k) escaped(static_cast<uint8_t>(bytes[k]));
  }
}

void PercentEncodeByte(uint8_t byte, const char* extra, std::string& out) {
  bool keep = IsUnreserved(byte);
  // The search stops at the terminating zero, so a NUL byte never counts as an extra and is
  // written "%00". Other bytes split into two digits: 0x2F gives 2 and 15, hence "%2F".
  for (const char* e = extra; !keep && e && *e; ++e) keep = static_cast<uint8_t>(*e) == byte;
  if (keep) {
    out.push_back(static_cast<char>(byte));
  } else {
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
  }
}

bool PercentDecode(std::string_view utf8, TqString& out) {
  const std::vector<uint8_t> units = DecodeUnits(utf8);
  const size_t n = units.size();
  std::u16string text;
  text.reserve(n);
  // A sequence cut short by the end of the input is dropped, its lead and the
  // continuation units after it; anything else after the lead is read on.
  const auto dropCutShort = [&](size_t& i) {
    while (i < n && (units[i] & 0xC0) == 0x80) ++i;
  };
  for (size_t i = 0; i < n;) {
    uint32_t b = units[i++];
    const size_t left = n - i;
    if (b < 0x80) {
      text.push_back(static_cast<char16_t>(b));
    } else if (b <= 0xDF) {
      if (left < 1) continue;
      // Five bits of the lead and six of the next unit: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
      text.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (units[i++] & 0x3F)));
    } else if (b <= 0xEF) {
      if (left < 2) {
        // Only continuation units go with the lead: when the input ends in E2 41, E2 is dropped
        // and 41 is read next as "A".
        dropCutShort(i);
        continue;
      }
      uint32_t c = units[i++];
      uint32_t d = units[i++];
      // Surrogate values are not refused, so ED A0 80 gives back the lone 0xD800 that
      // PercentEncodeUTF8 wrote.
      text.push_back(static_cast<char16_t>(((b & 0x0F) << 12) | ((c & 0x3F) << 6) | (d & 0x3F)));
    } else if (b <= 0xF7) {
      if (left < 3) {
        dropCutShort(i);
        continue;
      }
      uint32_t cp = ((b & 0x07) << 18) | ((units[i] & 0x3Fu) << 12) | ((units[i + 1] & 0x3Fu) << 6) |
                    (units[i + 2] & 0x3Fu);
      i += 3;
      uint32_t v = (cp - 0x10000) & 0xFFFFF;  // past U+10FFFF only these 20 bits are kept
      text.push_back(static_cast<char16_t>(0xD800 | (v >> 10)));
      // The pair shares the 20 bits, ten each: U+1F600 leaves v = 0xF600, which gives 0xD83D and
      // 0xDE00.
      text.push_back(static_cast<char16_t>(0xDC00 | (v & 0x3FF)));
    }
    // 0xF8 and above: dropped.
  }
  out = TqString(std::move(text));
  // Searched after decoding, so a NUL is found whether it came as "%00" or as a raw zero byte.
  return out.Units().find(u'\0') == std::u16string::npos;
}

bool IsFileInFolder(const TqFile& folder, const TqFile& file, TqPath* relative) {
  if (!folder.HasPath() || !file.HasPath()) return false;
  TqPath folderPath = CoreFileUtils::AbsolutePath(folder);
  TqPath filePath = CoreFileUtils::AbsolutePath(file);
  if (folderPath.IsEmpty() || filePath.IsEmpty()) return false;
  // By place, since both paths are local; the normalized remote paths of GetRelativePath are
  // matched by text instead.
  return IsInside(folderPath, filePath, true, relative);
}

}  // namespace zeblib
