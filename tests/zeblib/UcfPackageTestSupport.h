// Helpers of the UCF form's tests: local calendar times as FILETIMEs, and a
// time zone set for the length of a test.
#ifndef TESTS_ZEBLIB_UCFPACKAGETESTSUPPORT_H_
#define TESTS_ZEBLIB_UCFPACKAGETESTSUPPORT_H_

#include <cstdint>
#include <ctime>

#include "tests/support/ScopedTimeZone.h"
#include "tests/zeblib/JobBagTestSupport.h"

namespace testsupport {

// A zone with summer time, in POSIX form so that no zone files are needed.
inline constexpr char kSummerTimeZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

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
