// Helpers of the UCF form's tests: local calendar times as FILETIMEs, and a
// time zone set for the length of a test.
#ifndef TESTS_ZEBLIB_UCFPACKAGETESTSUPPORT_H_
#define TESTS_ZEBLIB_UCFPACKAGETESTSUPPORT_H_

#include <stdlib.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "tests/zeblib/JobBagTestSupport.h"

namespace testsupport {

// A zone with summer time, in POSIX form so that no zone files are needed.
inline constexpr char kSummerTimeZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

// Sets TZ and puts the old value back when it goes.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = getenv("TZ")) saved_ = old;
    had_ = getenv("TZ") != nullptr;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

// The FILETIME of a calendar time in the zone in force.
inline uint64_t LocalFileTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return FileTimeOf(std::mktime(&tm));
}

}  // namespace testsupport

#endif  // TESTS_ZEBLIB_UCFPACKAGETESTSUPPORT_H_
