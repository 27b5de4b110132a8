#include "platform/host/Files.h"

namespace {

vendra::tqs::TqString ToTq(const WideString& text) { return vendra::tqs::TqString(text.Units()); }
WideString FromTq(const vendra::tqs::TqString& text) { return WideString(text.Units()); }

}  // namespace

FVFile::FVFile(const WideString& path) : file_(ToTq(path)) {}

WideString FVFile::GetPath() const { return FromTq(file_.GetPath(false)); }

WideString FVFile::GetFileName() const { return FromTq(file_.GetNameStr()); }

FVPath::FVPath(const WideString& path) : path_(ToTq(path), vendra::tqs::kTqPathSlash) {}

WideString FVPath::GetPath() const { return FromTq(path_.GetPath(vendra::tqs::kTqPathSlash)); }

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
