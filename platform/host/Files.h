// The host's names of files, paths and times.
//
// FVFile and FVPath are the host's forms of the foundation library's TqFile
// and TqPath: they are made from them and turn back into them directly, and
// compare as they do. An FVPath's text is in the "/" form of entry paths.
// FVTime is a FILETIME: 100-nanosecond intervals since 1 January 1601 UTC.
#ifndef PLATFORM_HOST_FILES_H_
#define PLATFORM_HOST_FILES_H_

#include <cstdint>
#include <string>

#include "platform/host/WideString.h"
#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqPath.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class FVFile {
 public:
  FVFile() = default;
  FVFile(const vendra::tqs::TqFile& file) : file_(file) {}  // NOLINT: the host's form of it
  // Text in the platform's form.
  explicit FVFile(const WideString& path);
  static FVFile FromUTF8(const std::string& path) { return FVFile(WideString::FromUTF8(path)); }

  operator const vendra::tqs::TqFile&() const { return file_; }  // NOLINT
  const vendra::tqs::TqFile& GetTqFile() const { return file_; }

  bool IsEmpty() const { return !file_.HasPath(); }
  WideString GetPath() const;
  std::string GetPathUTF8() const { return file_.GetUTF8Path(); }
  // The last component of the path; empty for an empty file.
  WideString GetFileName() const;
  bool Exists() const { return file_.Exists(); }

  bool operator==(const FVFile& other) const { return file_ == other.file_; }

 private:
  vendra::tqs::TqFile file_;
};

class FVPath {
 public:
  FVPath() = default;
  FVPath(const vendra::tqs::TqPath& path) : path_(path) {}  // NOLINT: the host's form of it
  // Text in the "/" form.
  explicit FVPath(const WideString& path);

  operator const vendra::tqs::TqPath&() const { return path_; }  // NOLINT
  const vendra::tqs::TqPath& GetTqPath() const { return path_; }

  bool IsEmpty() const { return path_.IsEmpty(); }
  // Text in the "/" form.
  WideString GetPath() const;

  bool operator==(const FVPath& other) const { return path_ == other.path_; }

 private:
  vendra::tqs::TqPath path_;
};

// Calendar fields are local time (the zone TZ names) through GetTime and
// SetTime, as DOS dates and times keep them, and UTC through the *UTC pair.
class FVTime {
 public:
  FVTime() = default;
  explicit FVTime(uint64_t fileTime) : fileTime_(fileTime) {}

  uint64_t GetFileTime() const { return fileTime_; }
  // False for the unset time 0, which still gives the fields of 1601-01-01
  // 00:00:00 UTC.
  bool GetTime(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
               int32_t& second) const;
  bool GetTimeUTC(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
                  int32_t& second) const;
  // False, with the time unchanged, for fields that name no time of the
  // calendar (month 13, 30 February, hour 24; second 60 is the next minute's
  // 0) or one before 1601 or after 30827.
  bool SetTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
               int32_t second);
  bool SetTimeUTC(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                  int32_t second);

  bool operator==(const FVTime& other) const = default;

 private:
  uint64_t fileTime_ = 0;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_FILES_H_
