#include "platform/host/Files.h"

#include <time.h>

namespace {

vendra::tqs::TqString ToTq(const WideString& text) { return vendra::tqs::TqString(text.Units()); }
WideString FromTq(const vendra::tqs::TqString& text) { return WideString(text.Units()); }

constexpr int64_t kTicksPerSecond = vendra::tqs::kFileTimeUnitsPerSecond;
constexpr int64_t kEpochOffset = vendra::tqs::kFileTimeEpochOffsetSeconds;
constexpr int32_t kFirstYear = 1601;
constexpr int32_t kLastYear = 30827;

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int64_t year, int32_t month) {
  static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
}

bool FieldsValid(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                 int32_t second) {
  return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 &&
         minute < 60 && second >= 0 && second <= 60;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int32_t& m, int32_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// Seconds since 1970 UTC, for the C library's calls.
int64_t UnixSeconds(uint64_t fileTime) {
  return static_cast<int64_t>(fileTime / kTicksPerSecond) - kEpochOffset;
}

bool FromUnixSeconds(int64_t seconds, uint64_t& fileTime) {
  const int64_t since1601 = seconds + kEpochOffset;
  if (since1601 < 0) return false;
  fileTime = static_cast<uint64_t>(since1601) * kTicksPerSecond;
  return true;
}

}  // namespace

FVFile::FVFile(const WideString& path) : file_(ToTq(path)) {}

WideString FVFile::GetPath() const { return FromTq(file_.GetPath(false)); }

WideString FVFile::GetFileName() const { return FromTq(file_.GetNameStr()); }

FVPath::FVPath(const WideString& path) : path_(ToTq(path), vendra::tqs::kTqPathSlash) {}

WideString FVPath::GetPath() const { return FromTq(path_.GetPath(vendra::tqs::kTqPathSlash)); }

bool FVTime::GetTimeUTC(int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                        int32_t& minute, int32_t& second) const {
  const int64_t seconds = UnixSeconds(fileTime_);
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int64_t y = 0;
  CivilFromDays(days, y, month, day);
  year = static_cast<int32_t>(y);
  hour = static_cast<int32_t>(rest / 3600);
  minute = static_cast<int32_t>(rest / 60 % 60);
  second = static_cast<int32_t>(rest % 60);
  return fileTime_ != 0;
}

bool FVTime::GetTime(int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                     int32_t& minute, int32_t& second) const {
  const time_t when = static_cast<time_t>(UnixSeconds(fileTime_));
  struct tm local {};
  if (localtime_r(&when, &local) == nullptr) return GetTimeUTC(year, month, day, hour, minute, second);
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
  hour = local.tm_hour;
  minute = local.tm_min;
  second = local.tm_sec;
  return fileTime_ != 0;
}

bool FVTime::SetTimeUTC(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                        int32_t second) {
  if (!FieldsValid(year, month, day, hour, minute, second)) return false;
  const int64_t seconds =
      DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return FromUnixSeconds(seconds, fileTime_);
}

bool FVTime::SetTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                     int32_t second) {
  if (!FieldsValid(year, month, day, hour, minute, second)) return false;
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // the zone's own rule for that date
  // -1 is also 1969-12-31 23:59:59 UTC, which mktime marks by filling tm_wday.
  local.tm_wday = -1;
  const time_t when = mktime(&local);
  if (when == static_cast<time_t>(-1) && local.tm_wday == -1) return false;
  return FromUnixSeconds(static_cast<int64_t>(when), fileTime_);
}
