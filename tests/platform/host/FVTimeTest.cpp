/*
 * Checks how FVTime turns calendar fields into a time and back, both in UTC and in the local zone.
 * Small helpers carry the six fields as one array, so a whole date can be compared at once. The
 * tests cover the limits of the range, the unset time, fields that name no real date, and zones
 * with summer time. The zone is process-wide state, so tests that depend on it set it through a
 * scoped object.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/host/Files.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

using Fields = std::array<int32_t, 6>;

// Zones as POSIX rules, so no zone database is needed.
constexpr char kUTC[] = "UTC0";
// In a POSIX rule the offset is what local time needs to reach UTC, so CET-1 lies one hour ahead
// of UTC and EST5 five hours behind.
constexpr char kBerlin[] = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr char kNewYork[] = "EST5EDT,M3.2.0,M11.1.0";

Fields Local(const FVTime& t) {
  Fields f{};
  t.GetTime(f[0], f[1], f[2], f[3], f[4], f[5]);
  return f;
}

Fields Utc(const FVTime& t) {
  Fields f{};
  t.GetTimeUTC(f[0], f[1], f[2], f[3], f[4], f[5]);
  return f;
}

FVTime FromUtc(const Fields& f) {
  FVTime t;
  EXPECT_TRUE(t.SetTimeUTC(f[0], f[1], f[2], f[3], f[4], f[5]));
  return t;
}

TEST(FVTimeTest, UtcFieldsRoundTripAcrossTheRange) {
  const Fields cases[] = {{1601, 1, 1, 0, 0, 1},   {1970, 1, 1, 0, 0, 0},  {1980, 1, 1, 0, 0, 0},
                          {2000, 2, 29, 23, 59, 59}, {2010, 3, 7, 9, 5, 7}, {2107, 12, 31, 23, 59, 58},
                          {2400, 2, 29, 12, 0, 0},  {30827, 12, 31, 23, 59, 59}};
  for (const Fields& f : cases) {
    EXPECT_EQ(Utc(FromUtc(f)), f) << f[0];
  }
  // 1970-01-01 00:00:00 UTC, as FILETIME.
  EXPECT_EQ(FromUtc({1970, 1, 1, 0, 0, 0}).GetFileTime(), 116444736000000000ull);
}

TEST(FVTimeTest, TheUnsetTimeAnswersFalseWithTheFieldsOf1601) {
  Fields f{};
  EXPECT_FALSE(FVTime().GetTimeUTC(f[0], f[1], f[2], f[3], f[4], f[5]));
  EXPECT_EQ(f, (Fields{1601, 1, 1, 0, 0, 0}));
  EXPECT_TRUE(FromUtc({1601, 1, 1, 0, 0, 1}).GetTimeUTC(f[0], f[1], f[2], f[3], f[4], f[5]));
}

TEST(FVTimeTest, ImpossibleFieldsAreRefusedAndLeaveTheTime) {
  const Fields bad[] = {{2010, 0, 7, 9, 5, 0},  {2010, 13, 7, 9, 5, 0}, {2010, 3, 0, 9, 5, 0},
                        {2010, 3, 32, 9, 5, 0}, {2011, 2, 29, 9, 5, 0}, {1900, 2, 29, 9, 5, 0},
                        {2010, 4, 31, 9, 5, 0}, {2010, 3, 7, 24, 0, 0}, {2010, 3, 7, 9, 60, 0},
                        {2010, 3, 7, 9, 5, 61}, {2010, 3, 7, -1, 5, 0}, {1600, 12, 31, 0, 0, 0},
                        {30828, 1, 1, 0, 0, 0}};
  testsupport::ScopedTimeZone zone(kBerlin);
  for (const Fields& f : bad) {
    // The starting value 42 shows that a refused call leaves the earlier time alone.
    FVTime t(42);
    EXPECT_FALSE(t.SetTimeUTC(f[0], f[1], f[2], f[3], f[4], f[5])) << f[0] << "-" << f[1] << "-" << f[2];
    EXPECT_FALSE(t.SetTime(f[0], f[1], f[2], f[3], f[4], f[5])) << f[0] << "-" << f[1] << "-" << f[2];
    EXPECT_EQ(t.GetFileTime(), 42u);
  }
  FVTime leap;
  ASSERT_TRUE(leap.SetTimeUTC(2016, 12, 31, 23, 59, 60)) << "a leap second is the next minute";
  EXPECT_EQ(Utc(leap), (Fields{2017, 1, 1, 0, 0, 0}));
}

// Local fields follow the zone, summer time included; UTC fields do not.
TEST(FVTimeTest, LocalFieldsFollowTheZone) {
  struct Case {
    const char* zone;
    Fields utc;
    Fields local;
  };
  const Case cases[] = {
      {kUTC, {2010, 3, 7, 9, 5, 0}, {2010, 3, 7, 9, 5, 0}},
      {kBerlin, {2010, 3, 7, 9, 5, 0}, {2010, 3, 7, 10, 5, 0}},
      {kBerlin, {2010, 7, 7, 9, 5, 0}, {2010, 7, 7, 11, 5, 0}},
      {kNewYork, {2010, 3, 7, 3, 0, 2}, {2010, 3, 6, 22, 0, 2}},
      {kNewYork, {2010, 7, 1, 0, 0, 0}, {2010, 6, 30, 20, 0, 0}},
  };
  for (const Case& c : cases) {
    testsupport::ScopedTimeZone zone(c.zone);
    const FVTime t = FromUtc(c.utc);
    EXPECT_EQ(Utc(t), c.utc) << c.zone;
    EXPECT_EQ(Local(t), c.local) << c.zone;
    FVTime back;
    // The local fields have to lead back to the same instant, which checks the conversion in the
    // other direction.
    ASSERT_TRUE(back.SetTime(c.local[0], c.local[1], c.local[2], c.local[3], c.local[4], c.local[5]))
        << c.zone;
    EXPECT_EQ(back, t) << c.zone;
  }
}

}  // namespace
