// The host's names of files, paths and times.
//
// FVFile names a file or folder by its absolute platform path ("/"
// separators); FVPath is a relative path inside a package or folder, also
// with "/" separators. FVTime is a FILETIME: 100-nanosecond intervals since
// 1 January 1601 UTC.
#ifndef PLATFORM_HOST_FILES_H_
#define PLATFORM_HOST_FILES_H_

#include <cstdint>
#include <string>

#include "platform/host/WideString.h"

class FVFile {
 public:
  FVFile() = default;
  explicit FVFile(WideString path) : path_(std::move(path)) {}
  static FVFile FromUTF8(const std::string& path) { return FVFile(WideString::FromUTF8(path)); }

  bool IsEmpty() const { return path_.IsEmpty(); }
  const WideString& GetPath() const { return path_; }
  std::string GetPathUTF8() const { return path_.ToUTF8(); }
  // The last component of the path; empty for an empty file.
  WideString GetFileName() const;
  bool Exists() const;

  bool operator==(const FVFile& other) const = default;

 private:
  WideString path_;
};

class FVPath {
 public:
  FVPath() = default;
  explicit FVPath(WideString path) : path_(std::move(path)) {}

  bool IsEmpty() const { return path_.IsEmpty(); }
  const WideString& GetPath() const { return path_; }

  bool operator==(const FVPath& other) const = default;

 private:
  WideString path_;
};

class FVTime {
 public:
  FVTime() = default;
  explicit FVTime(uint64_t fileTime) : fileTime_(fileTime) {}

  uint64_t GetFileTime() const { return fileTime_; }
  // The UTC calendar time. False for the unset time 0, which still gives
  // 1601-01-01 00:00:00.
  bool GetTime(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
               int32_t& second) const;

  bool operator==(const FVTime& other) const = default;

 private:
  uint64_t fileTime_ = 0;
};

#endif  // PLATFORM_HOST_FILES_H_
