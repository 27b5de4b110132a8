/*
 * Checks the conversion between 64-bit file times and packed DOS date and time words, which hold
 * local time. Each test runs once per zone: SetUp sets TZ and TearDown puts the old value back.
 * Expected values come from the helpers here, which start from UTC calendar fields and pack the
 * bits themselves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "zeblib/DosDateTime.h"

namespace {

using zeblib::DosDateTimeToFileTime;
using zeblib::FileTimeToDosDateTime;

// File times count steps of 100 nanoseconds from 1601, so this is 1970-01-01 in that count, and
// one second is 10000000 steps.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

uint64_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return kUnixEpochAsFileTime + static_cast<uint64_t>(timegm(&tm)) * 10000000ull;
}

// Year since 1980 from bit 9, month from bit 5, then day: 2025-01-15 gives 45 * 512 + 32 + 15 =
// 23087. Nothing is checked, so tests can build a month 13.
uint16_t Date(int year, int month, int day) { return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day); }
// Seconds are stored halved: 16:30:10 gives 32768 + 960 + 5 = 33733.
uint16_t Time(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

class DosDateTimeTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* tz = getenv("TZ");
    saved_ = tz ? tz : "";
    // Kept apart from the text, so that a TZ set to "" is not mistaken for an unset one.
    had_ = tz != nullptr;
    setenv("TZ", GetParam(), 1);
    tzset();
  }
  void TearDown() override {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  bool Berlin() const { return std::string(GetParam()) == "Europe/Berlin"; }

 private:
  std::string saved_;
  bool had_ = false;
};

TEST_P(DosDateTimeTest, EncodesLocalTime) {
  // 23:30 UTC on the last day of 1979 is already 00:30 on 1 January 1980 in Berlin, so that case
  // converts there and fails in UTC.
  int offset = Berlin() ? 1 : 0;  // winter time
  struct Case {
    uint64_t file_time;
    bool ok;
    uint16_t date, time;
  } cases[] = {
      {Utc(2025, 1, 15, 15, 30, 10), true, Date(2025, 1, 15), Time(15 + offset, 30, 10)},
      {Utc(2025, 1, 15, 15, 30, 11), true, Date(2025, 1, 15), Time(15 + offset, 30, 10)},  // seconds round down
      {Utc(2025, 7, 1, 12, 0, 0), true, Date(2025, 7, 1), Time(12 + 2 * offset, 0, 0)},    // summer time
      {Utc(1979, 12, 31, 23, 30, 0), Berlin(), Berlin() ? Date(1980, 1, 1) : uint16_t{0},
       Berlin() ? Time(0, 30, 0) : uint16_t{0}},
      {Utc(1970, 1, 1, 0, 0, 0), false, 0, 0},
      {Utc(2107, 12, 31, 12, 0, 0), true, Date(2107, 12, 31), Time(12 + offset, 0, 0)},
      {Utc(2108, 1, 1, 12, 0, 0), false, 0, 0},  // past the seven-bit year
  };
  for (const Case& c : cases) {
    // Starting at 1 shows that a failed conversion writes zeros.
    uint16_t date = 1, time = 1;
    EXPECT_EQ(FileTimeToDosDateTime(c.file_time, date, time), c.ok) << c.file_time;
    EXPECT_EQ(date, c.date) << c.file_time;
    EXPECT_EQ(time, c.time) << c.file_time;
    // Only a file time of 0 means now. One outside the DOS range gives zeros here as well.
    zeblib::DosDateTime dt = zeblib::FileTimeToDosDateTimeOrNow(c.file_time);
    EXPECT_EQ(dt.date, c.date);
    EXPECT_EQ(dt.time, c.time);
  }
}

TEST_P(DosDateTimeTest, DecodesLocalTimeAndRefusesImpossibleFields) {
  uint64_t ft = 1;
  ASSERT_TRUE(DosDateTimeToFileTime(Date(2025, 1, 15), Time(16, 30, 10), ft));
  // 16:30:10 on a Berlin winter day is 15:30:10 UTC.
  EXPECT_EQ(ft, Utc(2025, 1, 15, Berlin() ? 15 : 16, 30, 10));
  struct Case {
    const char* label;
    uint16_t date, time;
  } refused[] = {{"month 0", Date(2025, 0, 1), 0},
                 {"month 13", Date(2025, 13, 1), 0},
                 {"day 0", Date(2025, 1, 0), 0},
                 {"hour 24", Date(2025, 1, 1), Time(24, 0, 0)},
                 {"minute 60", Date(2025, 1, 1), Time(0, 60, 0)},
                 {"seconds field 30", Date(2025, 1, 1), static_cast<uint16_t>(30)},
                 {"February 30", Date(2024, 2, 30), 0}};
  // Each value fits its bit field but names no real date or time; a seconds field of 30 would mean
  // second 60.
  for (const Case& c : refused) {
    ft = 1;
    EXPECT_FALSE(DosDateTimeToFileTime(c.date, c.time, ft)) << c.label;
    EXPECT_EQ(ft, 0u) << c.label;
  }
}

TEST_P(DosDateTimeTest, ZeroMeansNow) {
  uint16_t date = 0, time = 0;
  zeblib::GetCurrentDosDateTime(date, time);
  zeblib::DosDateTime now = zeblib::FileTimeToDosDateTimeOrNow(0);
  uint64_t a = 0, b = 0, expected = 0;
  ASSERT_TRUE(DosDateTimeToFileTime(date, time, a));
  ASSERT_TRUE(DosDateTimeToFileTime(now.date, now.time, b));
  expected = kUnixEpochAsFileTime + static_cast<uint64_t>(std::time(nullptr)) * 10000000ull;
  // Signed: time() reads a coarser clock that can lag a moment behind, and
  // so fall just before a two-second step the DOS time already took.
  const auto apart = [](uint64_t x, uint64_t y) { return std::llabs(static_cast<long long>(x - y)); };
  // 40000000 steps are four seconds, which leaves room for the two-second DOS steps.
  EXPECT_LE(apart(b, a), 40000000);  // within a few seconds of each other
  EXPECT_LT(apart(expected, a), 100000000);
}

INSTANTIATE_TEST_SUITE_P(Zones, DosDateTimeTest, ::testing::Values("UTC", "Europe/Berlin"),
                         [](const auto& info) { return std::string(info.param) == "UTC" ? "Utc" : "Berlin"; });

}  // namespace
