// TqFile: a file or folder of the file system, named by a TqPath.
//
// A TqFile holds only its path; every query goes to the file system when it
// is made. A relative path is taken from the current working folder. Failures
// come back as false or empty values, never as exceptions.
//
// Attributes, by the numbers the library uses:
//   boolean 2  the file is a folder (read only);
//   boolean 8  read-only: true clears every write permission bit, false gives
//              the owner write permission back (deleting does not depend on
//              it on this platform);
//   time 2     the last-modification time as a FILETIME (100 ns units since
//              1601-01-01 UTC); setting 0 leaves the time as it is;
//   OS type 1  the Mac creator code, OS type 2 the Mac file type.
// The Mac codes live in one user extended attribute, "user.zeb.typecreator",
// of 8 bytes: the type then the creator, each high byte first. Where the file
// system has no extended attributes, reading gives none and setting fails.
#ifndef PLATFORM_TQS_TQFILE_H_
#define PLATFORM_TQS_TQFILE_H_

#include <cstdint>
#include <string>

#include "platform/tqs/TqPath.h"
#include "platform/tqs/TqString.h"

namespace vendra::tqs {

enum class TqBoolAttribute : uint32_t { kFolder = 2, kReadOnly = 8 };
enum class TqTimeAttribute : uint32_t { kModified = 2 };
enum class TqOSTypeAttribute : uint32_t { kCreator = 1, kType = 2 };

// Seconds from 1601-01-01 to 1970-01-01, and FILETIME units per second.
inline constexpr int64_t kFileTimeEpochOffsetSeconds = 11644473600LL;
inline constexpr int64_t kFileTimeUnitsPerSecond = 10000000LL;
// The extended attribute that holds the Mac type and creator.
inline constexpr char kTypeCreatorXattr[] = "user.zeb.typecreator";

class TqFile {
 public:
  TqFile() = default;
  explicit TqFile(const TqPath& path) : path_(path) {}
  // Text in the platform's form.
  explicit TqFile(const TqString& path) : path_(path, kTqPathPlatform) {}

  const TqPath& GetPath() const { return path_; }
  // The path as text in the platform's form; with `trailingSlash` a "/" is
  // added unless the text is empty or already ends in one.
  TqString GetPath(bool trailingSlash) const;
  // The path as UTF-8, for system calls.
  std::string GetUTF8Path() const;

  TqPathComponent GetName() const;
  TqString GetNameStr() const { return GetName().Get(); }
  bool HasPath() const { return !path_.IsEmpty(); }
  // False for a bare name and for the root: there is no folder to name.
  bool HasParentPath() const { return !path_.GetParent().IsEmpty(); }
  TqPath GetParentPath() const { return path_.GetParent(); }
  void SetPath(const TqPath& path) { path_ = path; }
  void SetPath(const TqString& path) { path_ = TqPath(path, kTqPathPlatform); }
  // Joins as TqPath does, so a name cannot climb out of the path; false when
  // nothing was added ("", ".", "..").
  bool AppendName(const TqString& name);

  bool operator==(const TqFile& other) const { return path_ == other.path_; }
  bool operator!=(const TqFile& other) const { return !(path_ == other.path_); }

  // Exists in any form; a dangling symbolic link counts as existing.
  bool Exists() const;
  // A file or a symbolic link is unlinked, a folder removed when empty.
  bool Delete() const;
  // True when the folder exists afterwards.
  bool MakeDirectory(bool createParents) const;
  // Creates an empty file when none exists (an existing one is left as it
  // is); true when a regular file exists afterwards.
  bool MakeFile(bool createParents) const;

  bool GetAttribute(TqBoolAttribute attribute, bool& value) const;
  bool SetAttribute(TqBoolAttribute attribute, bool value) const;
  // `value` is 0 when the file does not exist.
  bool GetAttribute(TqTimeAttribute attribute, uint64_t& value) const;
  bool SetAttribute(TqTimeAttribute attribute, uint64_t value) const;
  // Creator first, then type. False when the file has no codes.
  bool GetAttributes(uint32_t& creator, uint32_t& type) const;
  bool SetAttribute(TqOSTypeAttribute attribute, uint32_t code) const;
  // Both codes in one write, creator first as in GetAttributes.
  bool SetAttributes(uint32_t creator, uint32_t type) const;

 private:
  TqPath path_;
};

}  // namespace vendra::tqs

#endif  // PLATFORM_TQS_TQFILE_H_
