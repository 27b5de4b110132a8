// The Windows calls the system makes, as named functions over POSIX.
//
// Times are FILETIME values: 64-bit counts of 100 ns since 1601-01-01. A
// FILETIME is UTC unless a name says "local"; a local FILETIME counts the
// same way on the local clock. Local time follows the TZ rules in force on
// the date converted (localtime_r / mktime), so summer and winter dates of
// one zone get their own offsets. Texts are UTF-8 and paths "/" separated.
// Every function reports failure by its result and never throws.
#ifndef PLATFORM_WIN_WINCALLS_H_
#define PLATFORM_WIN_WINCALLS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace win {

// Calendar fields, as the platform's SYSTEMTIME has them.
struct SystemTime {
  uint16_t year = 0;       // 1601 to 30827
  uint16_t month = 0;      // 1 to 12
  uint16_t dayOfWeek = 0;  // 0 Sunday; ignored on input
  uint16_t day = 0;        // 1 to the month's length
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;
};

// Fields of a FILETIME, without any time-zone change. False for values at or
// above 2^63.
bool FileTimeToSystemTime(uint64_t fileTime, SystemTime& out);
// False for fields the calendar does not have (month 0 or 13, day 0,
// February 30, hour 24, ...); `out` is then 0.
bool SystemTimeToFileTime(const SystemTime& in, uint64_t& out);

bool FileTimeToLocalFileTime(uint64_t utc, uint64_t& local);
// A local time in a gap of a clock change is taken as mktime takes it.
bool LocalFileTimeToFileTime(uint64_t local, uint64_t& utc);

// Shorthands: UTC to local calendar fields, and back.
bool FileTimeToLocalSystemTime(uint64_t utc, SystemTime& out);
bool LocalSystemTimeToFileTime(const SystemTime& in, uint64_t& utc);

uint64_t GetSystemTimeAsFileTime();
void GetSystemTime(SystemTime& out);
void GetLocalTime(SystemTime& out);

// MS-DOS date and time words of a FILETIME, without any time-zone change:
// date = (year - 1980) << 9 | month << 5 | day, time = hour << 11 | minute << 5
// | second / 2. False outside 1980 to 2107.
bool FileTimeToDosDateTime(uint64_t fileTime, uint16_t& date, uint16_t& time);
// The reverse; false for fields the calendar does not have (seconds field 30
// and up included).
bool DosDateTimeToFileTime(uint16_t date, uint16_t time, uint64_t& fileTime);

// The temporary folder, "/" at its end: $TMPDIR, else "/tmp/".
std::string GetTempPath();

// The user's application-data folder: $XDG_DATA_HOME when it is an absolute
// path, else $HOME/.local/share. With `create`, the folder and any missing
// parents are made (mode 0700). False when neither variable gives a folder,
// or when creating it fails.
bool GetAppDataFolder(std::string& out, bool create = true);

enum class EntryKind { kFile, kFolder, kLink, kOther };

struct DirectoryEntry {
  std::string name;
  EntryKind kind = EntryKind::kOther;  // a symbolic link is kLink, never followed
  uint64_t size = 0;                   // 0 for anything but a file
  uint64_t lastWriteTime = 0;          // FILETIME, UTC
};

// The entries of a folder, "." and ".." left out, in the order the file
// system gives them. False when the folder cannot be read.
bool ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& out);

}  // namespace win

#endif  // PLATFORM_WIN_WINCALLS_H_
