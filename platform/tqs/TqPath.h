// TqPath: the foundation library's path, a list of name components plus a
// flag that tells a relative path from an absolute one.
//
// On Linux both path forms use "/" as the only separator and a backslash is an
// ordinary name character. Form 1 is the platform's own text (absolute or
// relative); form 2 is the form of package entry paths and relative asset
// references. Parsing skips empty components, so "a//b/", "a/b" and "a/b/"
// are one path, and "//x" is "/x". "." and ".." are kept as components when
// parsed, so that validity checks can see them; Normalized() resolves them.
//
// Joining (+, +=, Append) takes the right-hand side as relative to the left
// one, whatever its own flag says, and never climbs above the left one: "."
// is skipped and a ".." that would leave the left path is dropped. So
// "/bag" + "/etc" is "/bag/etc" and "/bag" + "../x" is "/bag/x".
//
// A TqPath is a plain value; it never touches the file system.
#ifndef PLATFORM_TQS_TQPATH_H_
#define PLATFORM_TQS_TQPATH_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/tqs/TqString.h"

namespace vendra::tqs {

enum TqPathType {
  kTqPathPlatform = 1,  // form 1: the platform's own text
  kTqPathSlash = 2,     // form 2: "/" separated entry and asset paths
};

// One name of a path. The extension is what follows the last ".", without the
// dot; a leading dot starts the name rather than an extension, so ".hidden"
// has the base ".hidden" and no extension.
class TqPathComponent {
 public:
  TqPathComponent() = default;
  explicit TqPathComponent(TqString name) : name_(std::move(name)) {}

  const TqString& Get() const { return name_; }
  TqString GetBase() const;
  TqString GetExtension() const;

  bool operator==(const TqPathComponent& other) const = default;

 private:
  // Index of the dot that starts the extension, or npos.
  size_t ExtensionDot() const;

  TqString name_;
};

using TqPathIterator = std::vector<TqPathComponent>::const_iterator;

class TqPath {
 public:
  // The empty relative path.
  TqPath() = default;
  explicit TqPath(const TqString& text, TqPathType type = kTqPathPlatform);
  explicit TqPath(const TqPathComponent& component);

  // The text in either form; "" for the empty path, "/" for the root.
  TqString GetPath(TqPathType type = kTqPathPlatform) const;

  TqPath operator+(const TqPath& relative) const;
  TqPath& operator+=(const TqPath& relative) { return Append(relative); }
  TqPath& Append(const TqPath& relative);
  TqPath& Append(const TqPathComponent& name);

  TqPathIterator begin() const { return components_.begin(); }
  TqPathIterator end() const { return components_.end(); }
  size_t Size() const { return components_.size(); }
  // An index past the end gives an empty component.
  TqPathComponent GetComponent(size_t index) const;
  // The path less its last component; the empty path has no parent and gives
  // the empty relative path, and so does the root.
  TqPath GetParent() const;
  // Components [start, start + count), clamped; absolute only when it keeps
  // the first component of an absolute path.
  TqPath Subpath(size_t start, size_t count = static_cast<size_t>(-1)) const;
  // Raw edits: they keep whatever they are given, so check IsValid after them.
  void InsertComponent(size_t index, const TqPathComponent& component);
  void DeleteComponent(size_t index);

  // Empty: no components and relative. The root "/" is not empty.
  bool IsEmpty() const { return components_.empty() && relative_; }
  // Every component is non-empty and holds neither "/" nor NUL.
  bool IsValid() const;
  bool IsRelative() const { return relative_; }
  void SetRelative(bool relative) { relative_ = relative; }

  // "." removed and ".." applied lexically; ".." at the root is dropped, and
  // leading ".." of a relative path are kept.
  TqPath Normalized() const;

  bool operator==(const TqPath& other) const = default;

 private:
  std::vector<TqPathComponent> components_;
  bool relative_ = true;
};

}  // namespace vendra::tqs

#endif  // PLATFORM_TQS_TQPATH_H_
