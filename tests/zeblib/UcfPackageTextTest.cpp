// The hex, DOS-time and type-and-creator texts of UCF entry properties.
#include <string>

#include <gtest/gtest.h>

#include "tests/zeblib/JobBagTestSupport.h"
#include "tests/zeblib/UcfPackageTestSupport.h"
#include "zeblib/UcfText.h"

namespace {

using testsupport::FileTimeOf;
using testsupport::LocalFileTime;
using testsupport::ScopedTimeZone;
using zeblib::DosTimeHexToFileTime;
using zeblib::FileTimeToClampedDosTimeHex;
using zeblib::FileTimeToDosTimeHex;

// Takes a plain function pointer, so the lambdas passed in may capture nothing. Only a std::string
// is caught; another exception type escapes and fails the test. The marker returned when nothing
// is thrown matches no expected message.
std::string ThrownBy(void (*call)()) {
  try {
    call();
  } catch (const std::string& message) {
    return message;
  }
  return "<nothing thrown>";
}

TEST(UcfTextTest, HexWritersAreUpperCaseHighByteFirst) {
  EXPECT_EQ(zeblib::UInt8ToHexString(0x0A), "0A");
  EXPECT_EQ(zeblib::UInt8ToHexString(0xFF), "FF");
  EXPECT_EQ(zeblib::UInt16ToHexString(0x5B9A), "5B9A");
  EXPECT_EQ(zeblib::UInt16ToHexString(0x0001), "0001");
  EXPECT_EQ(zeblib::UInt32ToHexString(0x54455854), "54455854");
  EXPECT_EQ(zeblib::UInt32ToHexString(0xDEADBEEF), "DEADBEEF");
}

// Extra characters after the needed digits are ignored, even when they are not hex: "FFxyz" reads
// as 0xFF. Too few digits, or a wrong character among those needed, throws a std::string.
TEST(UcfTextTest, HexReadersTakeTheFirstDigitsAndRefuseTheRest) {
  EXPECT_EQ(zeblib::HexStringToUInt8("0A"), 0x0A);
  EXPECT_EQ(zeblib::HexStringToUInt8("FFxyz"), 0xFF);
  EXPECT_EQ(zeblib::HexStringToUInt16("5B9A"), 0x5B9A);
  EXPECT_EQ(zeblib::HexStringToUInt16("5B9A77"), 0x5B9A);
  EXPECT_EQ(zeblib::HexStringToUInt32("74747874"), 0x74747874u);
  // Stopping below 127 lets the loop end even where char is signed, since the last increment gives
  // 127, which still fits. Lower-case a to f fall among the refused characters.
  for (char c = 0; c < 127; ++c) {
    const bool digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (digit) {
      EXPECT_EQ(zeblib::HexDigitValue(c), c <= '9' ? c - '0' : c - 'A' + 10) << c;
    } else {
      // Printed as a number because many of these characters are control codes.
      EXPECT_THROW(zeblib::HexDigitValue(c), std::string) << int(c);
    }
  }

  EXPECT_EQ(ThrownBy([] { zeblib::HexStringToUInt8("A"); }), "HexStringToUInt8 wrong length");
  EXPECT_EQ(ThrownBy([] { zeblib::HexStringToUInt16("12"); }), "HexStringToUInt16 wrong length");
  EXPECT_EQ(ThrownBy([] { zeblib::HexStringToUInt32("1234567"); }), "HexStringToUInt32 wrong length");
  EXPECT_EQ(ThrownBy([] { zeblib::HexStringToUInt8("a0"); }), "wrong hex character");
  EXPECT_EQ(ThrownBy([] { zeblib::HexStringToUInt16("12G4"); }), "wrong hex character");
  // Eight characters long, so it passes the length check and fails on the space.
  EXPECT_EQ(ThrownBy([] { zeblib::HexStringToUInt32("1234 678"); }), "wrong hex character");
}

TEST(UcfTextTest, DateAndTimeTextsAreLowByteFirst) {
  // Must come before the first LocalFileTime call, because mktime works in the zone in force.
  ScopedTimeZone zone("UTC0");
  uint64_t time = 1;
  // 2025-12-26 packs as (2025 - 1980) << 9 | 12 << 5 | 26 = 0x5B9A, and the low byte is written
  // first: "9A5B".
  ASSERT_TRUE(DosTimeHexToFileTime("9A5B", "0000", time));
  EXPECT_EQ(time, LocalFileTime(2025, 12, 26, 0, 0, 0));

  std::string date;
  std::string clock;
  // DOS time counts in steps of two seconds, so second 31 is stored as 15 and stands for 30.
  ASSERT_TRUE(FileTimeToDosTimeHex(LocalFileTime(2025, 12, 26, 13, 45, 31), date, clock));
  EXPECT_EQ(date, "9A5B");
  // 13:45:30 is 0x6DAF: hour 13 << 11, minute 45 << 5, 30 / 2.
  EXPECT_EQ(clock, "AF6D");
}

TEST(UcfTextTest, BadDateAndTimeTextsFail) {
  ScopedTimeZone zone("UTC0");
  struct Case {
    const char* date;
    const char* time;
  };
  // Each text is read low byte first: "9F5A" is 0x5A9F, whose low five bits give day 31 and the
  // next four give month 4. Fields that fit their bits but name no real date or time must be
  // refused, not rolled over as mktime would do.
  const Case cases[] = {
      {"0000", "0000"},  // month 0
      {"9a5b", "0000"},  // lower-case digits
      {"9A5B", "af6d"},
      {"9F5A", "0000"},  // 2025-04-31
      {"805A", "0000"},  // 2025-04-00
      {"5D5A", "0000"},  // 2025-02-29
      {"9A5B", "00C0"},  // 24:00
      {"9A5B", "8007"},  // 00:60
      {"9A5B", "1E00"},  // 60 seconds
      {"9A5", "0000"},   // too short
      {"9A5B", ""},
      {"9A5B", "00G0"},
  };
  for (const Case& c : cases) {
    uint64_t time = 123;
    EXPECT_FALSE(DosTimeHexToFileTime(c.date, c.time, time)) << c.date << " " << c.time;
  }
  uint64_t time = 123;
  ASSERT_FALSE(DosTimeHexToFileTime("0000", "0000", time));
  // A failed conversion sets the result to 0 and does not leave the caller's old value.
  EXPECT_EQ(time, 0u);
  ASSERT_TRUE(DosTimeHexToFileTime("5D58", "0000", time));  // 2024-02-29: a leap day
}

TEST(UcfTextTest, TimesRoundTripAtDosResolutionInEveryZone) {
  for (const char* zoneName : {"UTC0", testsupport::kSummerTimeZone, "EST5EDT,M3.2.0,M11.1.0"}) {
    ScopedTimeZone zone(zoneName);
    struct Case {
      int year, month, day, hour, minute, second;
    };
    // The first and last rows sit at the two ends of the DOS range, 1980 to 2107, as the year has
    // seven bits. The July row falls in summer time in the two zones that have it, the January
    // 2025 row in standard time.
    const Case cases[] = {{1980, 1, 1, 0, 0, 0},   {2025, 7, 14, 23, 59, 59}, {2025, 1, 5, 12, 0, 1},
                          {2000, 2, 29, 6, 30, 44}, {2107, 12, 31, 23, 59, 58}};
    for (const Case& c : cases) {
      const uint64_t written = LocalFileTime(c.year, c.month, c.day, c.hour, c.minute, c.second);
      std::string date;
      std::string clock;
      ASSERT_TRUE(FileTimeToDosTimeHex(written, date, clock)) << zoneName << " " << c.year;
      uint64_t read = 0;
      ASSERT_TRUE(DosTimeHexToFileTime(date, clock, read)) << date << " " << clock;
      // Integer division drops the odd second: 59 / 2 * 2 is 58.
      EXPECT_EQ(read, LocalFileTime(c.year, c.month, c.day, c.hour, c.minute, c.second / 2 * 2))
          << zoneName << " " << date << " " << clock;
    }
  }
}

TEST(UcfTextTest, TimesDosCannotHoldFailOrAreClamped) {
  ScopedTimeZone zone(testsupport::kSummerTimeZone);
  struct Case {
    uint64_t time;
    const char* date;
    const char* clock;
  };
  const Case cases[] = {
      {0, "2100", "0000"},                                    // unknown: 1980-01-01 00:00:00
      {FileTimeOf(0), "2100", "0000"},                        // 1970
      {LocalFileTime(1979, 12, 31, 23, 59, 59), "2100", "0000"},
      {LocalFileTime(2108, 1, 1, 0, 0, 0), "9FFF", "7DBF"},  // 2107-12-31 23:59:58
      {~0ull, "9FFF", "7DBF"},
  };
  for (const Case& c : cases) {
    // Placeholders that no expected text equals, so the clamping call has to write both strings
    // itself.
    std::string date = "x";
    std::string clock = "y";
    // The plain writer reports a time outside the range as a failure; the clamping one takes the
    // same time and writes the nearest limit.
    EXPECT_FALSE(FileTimeToDosTimeHex(c.time, date, clock)) << c.time;
    FileTimeToClampedDosTimeHex(c.time, date, clock);
    EXPECT_EQ(date, c.date) << c.time;
    EXPECT_EQ(clock, c.clock) << c.time;
  }
  std::string date;
  std::string clock;
  // One step above the lower limit, so it must come through unclamped: 2 / 2 = 1, or 0x0001,
  // written as "0100".
  FileTimeToClampedDosTimeHex(LocalFileTime(1980, 1, 1, 0, 0, 2), date, clock);
  EXPECT_EQ(clock, "0100");
}

TEST(UcfTextTest, TypeAndCreatorPairs) {
  const uint32_t type = testsupport::FourCC("TEXT");
  const uint32_t creator = testsupport::FourCC("ttxt");
  // Unlike the dates, these go high byte first: 'T' is 0x54 and leads the text. The type takes the
  // first eight digits, the creator the last eight.
  EXPECT_EQ(zeblib::UInt32PairToHexString(type, creator), "5445585474747874");
  EXPECT_EQ(zeblib::UInt32PairToHexString(0, 1), "0000000000000001");

  uint32_t t = 0;
  uint32_t c = 0;
  ASSERT_TRUE(zeblib::HexStringToUInt32Pair(t, c, "5445585474747874"));
  EXPECT_EQ(t, type);
  EXPECT_EQ(c, creator);
  // Digits after the sixteenth are ignored, as in the single-value readers.
  ASSERT_TRUE(zeblib::HexStringToUInt32Pair(t, c, "0000000100000002FF"));
  EXPECT_EQ(t, 1u);
  EXPECT_EQ(c, 2u);
  for (const char* bad : {"", "544558547474787", "544558547474787g", "54455854747478 4"}) {
    // The last two bad texts have a valid first half, so t staying 7 shows that neither value is
    // stored until both halves have been read.
    t = c = 7;
    EXPECT_FALSE(zeblib::HexStringToUInt32Pair(t, c, bad)) << bad;
    EXPECT_EQ(t, 7u);
    EXPECT_EQ(c, 7u);
  }
}

}  // namespace
