// URI: the library's value type for the location of a job bag, a package, a
// manifest or an asset, with the percent-encoding functions around it.
//
// A URI holds five optional parts (scheme, authority, path, query, fragment,
// indexes 0 to 4), each kept decoded. An absent part differs from a present,
// empty one. Parsing splits a text as RFC 3986 appendix B does; writing
// encodes each part as UTF-8 with its own set of characters kept as they are.
//
// Outside text never makes these functions throw or read out of bounds: an
// incomplete escape ("50%", "%4") is kept as literal text, an incomplete
// UTF-8 sequence at the end is dropped, and a text that decodes to a NUL
// leaves the URI with every part absent.
//
// "file" URIs name local files: "file:/home/u/a.txt". On this platform a
// backslash is an ordinary name character, so it is never turned into "/".
// "file" URIs compare their authority and path without regard to case; this
// platform's paths are case-sensitive, so two files that differ only in case
// compare equal as URIs.
#ifndef ZEBLIB_URI_H_
#define ZEBLIB_URI_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqPath.h"
#include "platform/tqs/TqString.h"

namespace zeblib {

enum URIComponent : uint32_t {
  kURIScheme = 0,
  kURIAuthority = 1,
  kURIPath = 2,
  kURIQuery = 3,
  kURIFragment = 4,
};
inline constexpr uint32_t kURIComponentCount = 5;

// Validate's error codes.
inline constexpr uint32_t kURIBadScheme = 0;
inline constexpr uint32_t kURIBadPath = 2;

class URI {
 public:
  URI() = default;
  explicit URI(std::string_view utf8) { Parse(utf8); }
  explicit URI(const std::string& utf8) { Parse(utf8); }
  explicit URI(const char* utf8) { Parse(utf8 ? utf8 : ""); }
  explicit URI(const vendra::tqs::TqString& text) { Assign(text); }
  URI(const URI& other) = default;
  URI& operator=(const URI& other);

  bool operator==(const URI& other) const { return this == &other || IsEqual(other); }
  bool operator!=(const URI& other) const { return !(*this == other); }
  // Part by part; an absent part equals an empty one. The authority and path
  // of two URIs whose schemes are both exactly "file" ignore case.
  bool IsEqual(const URI& other) const;

  // [scheme ":"] ["//" authority] path-or-"/" ["?" query] ["#" fragment],
  // each part percent-encoded. A "file" URI without a path is written with no
  // "/", so that it never reads back as the file-system root. A path that
  // would read back as an authority or a scheme is written with the "/" or
  // ":" that would make it so escaped: the text parses back to this URI.
  std::string& ToString(std::string& out) const;
  vendra::tqs::TqString& ToString(vendra::tqs::TqString& out) const;
  std::string ToString() const;

  // Clears, then splits and decodes UTF-8 text. A line break in the fragment
  // or a decoded NUL leaves every part absent.
  void Parse(std::string_view utf8);
  // Parses the text; a character above U+007F makes it parse "" instead.
  void Assign(const vendra::tqs::TqString& text);
  void Clear();
  // Makes part `index` (0 to 4) present with `value`; other indexes do nothing.
  void SetComponent(uint32_t index, const vendra::tqs::TqString& value);
  // Null when the part is absent (or the index is out of range).
  const vendra::tqs::TqString* GetComponent(uint32_t index) const;
  bool HasComponent(uint32_t index) const { return GetComponent(index) != nullptr; }

  // The "file" URI of a file's absolute path (relative paths are taken from
  // the working folder; "." and ".." are resolved). False for a file with no
  // path.
  static bool FromFile(const vendra::tqs::TqFile& file, URI& out);
  // The file of a "file" URI. False for another scheme, for an empty path,
  // and for an authority other than "" or "localhost" (a remote host has no
  // local file).
  bool ToFile(vendra::tqs::TqFile& out) const;
  bool Exists() const;
  bool GetParent(URI& out) const;
  bool GetName(vendra::tqs::TqPathComponent& out) const;
  // Whether `other` lies inside this URI, and its path relative to it.
  bool GetRelativePath(const URI& other, vendra::tqs::TqPath* relative) const;
  // The path of an "ftp" or "http" URI with an authority and a path and no
  // query or fragment; the authority goes to `host` when given.
  bool GetNetworkPath(vendra::tqs::TqPath& path, vendra::tqs::TqString* host) const;
  bool Validate(uint32_t* error = nullptr) const;
  bool CheckPathSyntax() const;

 private:
  bool IsFileScheme() const;

  std::optional<vendra::tqs::TqString> parts_[kURIComponentCount];
};

// UTF-16 text to percent-encoded UTF-8, keeping only unreserved characters.
void PercentEncode(const vendra::tqs::TqString& text, std::string& out);
// The same, keeping also the characters of `extra` (zero-terminated, or null).
// Bytes of multi-byte sequences are always escaped.
void PercentEncodeUTF8(const vendra::tqs::TqString& text, const char* extra, std::string& out);
// Appends the byte itself when it is unreserved or in `extra`, else "%XX".
void PercentEncodeByte(uint8_t byte, const char* extra, std::string& out);
// Decodes escapes and UTF-8 into `out`. Never throws. False when the decoded
// text holds a NUL, which no URI part may hold; `out` is filled either way.
bool PercentDecode(std::string_view utf8, vendra::tqs::TqString& out);

// Whether `file` lies inside `folder` (the folder itself counts, with an empty
// relative path). Both are taken as absolute paths with "." and ".." resolved
// first, so "/bag/../etc/x" is not inside "/bag", and the relative path never
// holds "..". Components compare by place (PathsEquivalent), not by text.
bool IsFileInFolder(const vendra::tqs::TqFile& folder, const vendra::tqs::TqFile& file, vendra::tqs::TqPath* relative);

}  // namespace zeblib

#endif  // ZEBLIB_URI_H_
