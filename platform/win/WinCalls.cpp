#include "platform/win/WinCalls.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include "platform/tqs/CoreFileUtils.h"

namespace win {
namespace {

constexpr int64_t kUnitsPerSecond = 10000000;
constexpr int64_t kUnitsPerMilli = 10000;
constexpr int64_t kEpochOffsetSeconds = 11644473600;  // 1601-01-01 to 1970-01-01
constexpr int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

unsigned DaysInMonth(int64_t y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// A FILETIME as whole seconds since 1970 and the 100 ns units beyond them.
void Split(uint64_t fileTime, int64_t& seconds, int64_t& units) {
  seconds = static_cast<int64_t>(fileTime / kUnitsPerSecond) - kEpochOffsetSeconds;
  units = static_cast<int64_t>(fileTime % kUnitsPerSecond);
}

bool Join(int64_t seconds, int64_t units, uint64_t& fileTime) {
  int64_t since1601 = seconds + kEpochOffsetSeconds;
  if (since1601 < 0 || since1601 > INT64_MAX / kUnitsPerSecond - 1) return false;
  fileTime = static_cast<uint64_t>(since1601 * kUnitsPerSecond + units);
  return true;
}

// The whole seconds of a FILETIME as a time_t, for the C library's local-time
// calls (with the time-zone rules reread), and the 100 ns units beyond them.
bool ToTimeT(uint64_t fileTime, time_t& t, int64_t& units) {
  int64_t seconds;
  Split(fileTime, seconds, units);
  // time_t is 64-bit here, but tm_year is an int.
  if (seconds <= -(int64_t{1} << 55) || seconds >= (int64_t{1} << 55)) return false;
  tzset();
  t = static_cast<time_t>(seconds);
  return true;
}

void SetFromTm(const struct tm& tm, SystemTime& out) {
  out = SystemTime{};
  out.year = static_cast<uint16_t>(tm.tm_year + 1900);
  out.month = static_cast<uint16_t>(tm.tm_mon + 1);
  out.dayOfWeek = static_cast<uint16_t>(tm.tm_wday);
  out.day = static_cast<uint16_t>(tm.tm_mday);
  out.hour = static_cast<uint16_t>(tm.tm_hour);
  out.minute = static_cast<uint16_t>(tm.tm_min);
  out.second = static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);  // no leap seconds
}

}  // namespace

bool FileTimeToSystemTime(uint64_t fileTime, SystemTime& out) {
  if (fileTime >= (uint64_t{1} << 63)) return false;
  int64_t seconds;
  int64_t units;
  Split(fileTime, seconds, units);
  int64_t days = seconds >= 0 ? seconds / kSecondsPerDay : (seconds - kSecondsPerDay + 1) / kSecondsPerDay;
  int64_t rest = seconds - days * kSecondsPerDay;
  int64_t y;
  unsigned m;
  unsigned d;
  CivilFromDays(days, y, m, d);
  out.year = static_cast<uint16_t>(y);
  out.month = static_cast<uint16_t>(m);
  out.day = static_cast<uint16_t>(d);
  out.dayOfWeek = static_cast<uint16_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  out.hour = static_cast<uint16_t>(rest / 3600);
  out.minute = static_cast<uint16_t>(rest / 60 % 60);
  out.second = static_cast<uint16_t>(rest % 60);
  out.milliseconds = static_cast<uint16_t>(units / kUnitsPerMilli);
  return true;
}

bool SystemTimeToFileTime(const SystemTime& in, uint64_t& out) {
  out = 0;
  if (in.year < 1601 || in.year > 30827 || in.month < 1 || in.month > 12 || in.day < 1 ||
      in.day > DaysInMonth(in.year, in.month) || in.hour > 23 || in.minute > 59 ||
      in.second > 59 || in.milliseconds > 999) {
    return false;
  }
  int64_t seconds = DaysFromCivil(in.year, in.month, in.day) * kSecondsPerDay +
                    in.hour * 3600 + in.minute * 60 + in.second;
  return Join(seconds, int64_t{in.milliseconds} * kUnitsPerMilli, out);
}

bool FileTimeToLocalFileTime(uint64_t utc, uint64_t& local) {
  time_t t;
  int64_t units;
  struct tm tm;
  if (!ToTimeT(utc, t, units) || localtime_r(&t, &tm) == nullptr) return false;
  return Join(static_cast<int64_t>(timegm(&tm)), units, local);
}

bool LocalFileTimeToFileTime(uint64_t local, uint64_t& utc) {
  time_t t;
  int64_t units;
  struct tm tm;
  if (!ToTimeT(local, t, units) || gmtime_r(&t, &tm) == nullptr) return false;
  tm.tm_isdst = -1;
  errno = 0;
  time_t back = mktime(&tm);
  if (back == static_cast<time_t>(-1) && errno != 0) return false;
  return Join(static_cast<int64_t>(back), units, utc);
}

bool FileTimeToLocalSystemTime(uint64_t utc, SystemTime& out) {
  uint64_t local;
  return FileTimeToLocalFileTime(utc, local) && FileTimeToSystemTime(local, out);
}

bool LocalSystemTimeToFileTime(const SystemTime& in, uint64_t& utc) {
  uint64_t local;
  return SystemTimeToFileTime(in, local) && LocalFileTimeToFileTime(local, utc);
}

uint64_t GetSystemTimeAsFileTime() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t fileTime = 0;
  Join(now.tv_sec, now.tv_nsec / 100, fileTime);
  return fileTime;
}

void GetSystemTime(SystemTime& out) { FileTimeToSystemTime(GetSystemTimeAsFileTime(), out); }

void GetLocalTime(SystemTime& out) {
  tzset();
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm tm;
  localtime_r(&now.tv_sec, &tm);
  SetFromTm(tm, out);
  out.milliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
}

bool FileTimeToDosDateTime(uint64_t fileTime, uint16_t& date, uint16_t& time) {
  SystemTime st;
  if (!FileTimeToSystemTime(fileTime, st) || st.year < 1980 || st.year > 2107) return false;
  date = static_cast<uint16_t>(((st.year - 1980) << 9) | (st.month << 5) | st.day);
  time = static_cast<uint16_t>((st.hour << 11) | (st.minute << 5) | (st.second / 2));
  return true;
}

bool DosDateTimeToFileTime(uint16_t date, uint16_t time, uint64_t& fileTime) {
  SystemTime st;
  st.year = static_cast<uint16_t>(1980 + (date >> 9));
  st.month = static_cast<uint16_t>((date >> 5) & 0x0F);
  st.day = static_cast<uint16_t>(date & 0x1F);
  st.hour = static_cast<uint16_t>(time >> 11);
  st.minute = static_cast<uint16_t>((time >> 5) & 0x3F);
  st.second = static_cast<uint16_t>((time & 0x1F) * 2);
  return SystemTimeToFileTime(st, fileTime);
}

std::string GetTempPath() {
  const char* tmpdir = getenv("TMPDIR");
  std::string path = (tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : "/tmp";
  if (path.back() != '/') path.push_back('/');
  return path;
}

bool GetAppDataFolder(std::string& out, bool create) {
  vendra::tqs::TqFile folder;
  if (!vendra::tqs::CoreFileUtils::UserDataFolder(create, folder)) return false;
  out = folder.GetUTF8Path();
  return true;
}

bool ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& out) {
  out.clear();
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  int fd = dirfd(dir);
  while (struct dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    DirectoryEntry e;
    e.name = entry->d_name;
    struct stat st;
    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISREG(st.st_mode)) {
        e.kind = EntryKind::kFile;
        e.size = static_cast<uint64_t>(st.st_size);
      } else if (S_ISDIR(st.st_mode)) {
        e.kind = EntryKind::kFolder;
      } else if (S_ISLNK(st.st_mode)) {
        e.kind = EntryKind::kLink;
      }
      Join(st.st_mtim.tv_sec, st.st_mtim.tv_nsec / 100, e.lastWriteTime);
    }
    out.push_back(std::move(e));
  }
  closedir(dir);
  return true;
}

}  // namespace win
