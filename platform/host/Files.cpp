#include "platform/host/Files.h"

#include <sys/stat.h>

WideString FVFile::GetFileName() const {
  std::u16string units = path_.Units();
  while (units.size() > 1 && units.back() == u'/') units.pop_back();
  const size_t slash = units.rfind(u'/');
  return WideString(slash == std::u16string::npos ? units : units.substr(slash + 1));
}

bool FVFile::Exists() const {
  if (IsEmpty()) return false;
  struct stat info;
  return ::stat(GetPathUTF8().c_str(), &info) == 0;
}

bool FVTime::GetTime(int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                     int32_t& minute, int32_t& second) const {
  constexpr uint64_t kTicksPerSecond = 10000000;
  const uint64_t seconds = fileTime_ / kTicksPerSecond;
  const int64_t days = static_cast<int64_t>(seconds / 86400);
  const uint64_t rest = seconds % 86400;
  hour = static_cast<int32_t>(rest / 3600);
  minute = static_cast<int32_t>(rest / 60 % 60);
  second = static_cast<int32_t>(rest % 60);
  // Days since 1601-01-01 to a civil date (proleptic Gregorian); 1601 starts
  // a 400-year cycle, which keeps the arithmetic exact.
  int64_t n = days;
  const int64_t cycles = n / 146097;
  n %= 146097;
  int64_t centuries = n / 36524;
  if (centuries == 4) centuries = 3;
  n -= centuries * 36524;
  const int64_t quads = n / 1461;
  n %= 1461;
  int64_t years = n / 365;
  if (years == 4) years = 3;
  n -= years * 365;
  int64_t y = 1601 + cycles * 400 + centuries * 100 + quads * 4 + years;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int m = 0;
  while (true) {
    const int length = kDays[m] + (m == 1 && leap ? 1 : 0);
    if (n < length) break;
    n -= length;
    ++m;
  }
  year = static_cast<int32_t>(y);
  month = m + 1;
  day = static_cast<int32_t>(n + 1);
  return fileTime_ != 0;
}
