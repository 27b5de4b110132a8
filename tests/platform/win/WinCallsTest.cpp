#include "platform/win/WinCalls.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace win {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kUnix = 116444736000000000ULL;  // 1970-01-01 as a FILETIME
constexpr uint64_t kSecond = 10000000ULL;

// Central European rules written out, so no time-zone database is needed.
class ScopedTZ {
 public:
  explicit ScopedTZ(const char* tz) {
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    if (had_) saved_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTZ() {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string saved_;
};
constexpr const char kBerlin[] = "CET-1CEST,M3.5.0,M10.5.0/3";

SystemTime Fields(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  SystemTime st;
  st.year = static_cast<uint16_t>(y);
  st.month = static_cast<uint16_t>(mo);
  st.day = static_cast<uint16_t>(d);
  st.hour = static_cast<uint16_t>(h);
  st.minute = static_cast<uint16_t>(mi);
  st.second = static_cast<uint16_t>(s);
  st.milliseconds = static_cast<uint16_t>(ms);
  return st;
}

TEST(WinTimeTest, CalendarFieldsRoundTrip) {
  struct Case {
    SystemTime fields;
    uint64_t fileTime;
    uint16_t dayOfWeek;
  } cases[] = {
      {Fields(1601, 1, 1), 0, 1},
      {Fields(1970, 1, 1), kUnix, 4},
      {Fields(1969, 12, 31, 23, 59, 59), kUnix - kSecond, 3},
      {Fields(2000, 2, 29, 12, 30, 15, 250), kUnix + 951827415ULL * kSecond + 2500000, 2},
      {Fields(2107, 12, 31, 23, 59, 58), kUnix + 4354819198ULL * kSecond, 6},
  };
  for (const Case& c : cases) {
    uint64_t ft = 1;
    ASSERT_TRUE(SystemTimeToFileTime(c.fields, ft)) << c.fields.year;
    EXPECT_EQ(ft, c.fileTime) << c.fields.year;
    SystemTime back;
    ASSERT_TRUE(FileTimeToSystemTime(c.fileTime, back));
    EXPECT_EQ(back.year, c.fields.year);
    EXPECT_EQ(back.month, c.fields.month);
    EXPECT_EQ(back.day, c.fields.day);
    EXPECT_EQ(back.hour, c.fields.hour);
    EXPECT_EQ(back.minute, c.fields.minute);
    EXPECT_EQ(back.second, c.fields.second);
    EXPECT_EQ(back.milliseconds, c.fields.milliseconds);
    EXPECT_EQ(back.dayOfWeek, c.dayOfWeek) << c.fields.year;
  }
  const SystemTime invalid[] = {Fields(2023, 2, 29), Fields(2000, 13, 1), Fields(2020, 4, 31),
                                Fields(2020, 1, 0),  Fields(2020, 1, 1, 24),   Fields(1600, 12, 31),
                                Fields(2020, 1, 1, 0, 60), Fields(1900, 2, 29)};
  for (const SystemTime& st : invalid) {
    uint64_t ft = 1;
    EXPECT_FALSE(SystemTimeToFileTime(st, ft)) << st.year << "-" << st.month << "-" << st.day;
    EXPECT_EQ(ft, 0u);
  }
  SystemTime st;
  EXPECT_FALSE(FileTimeToSystemTime(uint64_t{1} << 63, st));
}

TEST(WinTimeTest, LocalTimeFollowsTheRulesOfTheDate) {
  ScopedTZ tz(kBerlin);
  struct Case {
    SystemTime utc;
    int offsetHours;
  } cases[] = {
      {Fields(2024, 1, 15, 12), 1},
      {Fields(2024, 7, 15, 12), 2},
      {Fields(2024, 3, 31, 0, 59, 59), 1},  // just before the change
      {Fields(2024, 3, 31, 1), 2},          // just after it
  };
  for (const Case& c : cases) {
    uint64_t utc;
    ASSERT_TRUE(SystemTimeToFileTime(c.utc, utc));
    uint64_t local;
    ASSERT_TRUE(FileTimeToLocalFileTime(utc, local));
    EXPECT_EQ(local, utc + uint64_t(c.offsetHours) * 3600 * kSecond) << c.utc.month;
    uint64_t back;
    ASSERT_TRUE(LocalFileTimeToFileTime(local, back));
    EXPECT_EQ(back, utc) << c.utc.month;
    SystemTime fields;
    ASSERT_TRUE(FileTimeToLocalSystemTime(utc, fields));
    EXPECT_EQ(fields.hour, (c.utc.hour + c.offsetHours) % 24);
    ASSERT_TRUE(LocalSystemTimeToFileTime(fields, back));
    EXPECT_EQ(back, utc);
  }
}

TEST(WinTimeTest, NowAgreesWithTheSystemClock) {
  ScopedTZ tz(kBerlin);
  uint64_t before = (static_cast<uint64_t>(time(nullptr)) - 1) * kSecond + kUnix;
  uint64_t now = GetSystemTimeAsFileTime();
  EXPECT_GE(now, before);
  EXPECT_LT(now, before + 5 * kSecond);
  SystemTime utc;
  SystemTime local;
  GetSystemTime(utc);
  GetLocalTime(local);
  uint64_t a;
  uint64_t b;
  ASSERT_TRUE(SystemTimeToFileTime(utc, a));
  ASSERT_TRUE(LocalSystemTimeToFileTime(local, b));
  EXPECT_LT((a > b ? a - b : b - a), 5 * kSecond);
}

TEST(WinTimeTest, DosDateAndTimeWords) {
  struct Case {
    SystemTime fields;
    uint16_t date;
    uint16_t time;
  } cases[] = {
      {Fields(1980, 1, 1), 0x0021, 0x0000},
      {Fields(2024, 12, 31, 23, 59, 58), uint16_t((44 << 9) | (12 << 5) | 31),
       uint16_t((23 << 11) | (59 << 5) | 29)},
      {Fields(2107, 12, 31), uint16_t((127 << 9) | (12 << 5) | 31), 0},
  };
  for (const Case& c : cases) {
    uint64_t ft;
    ASSERT_TRUE(SystemTimeToFileTime(c.fields, ft));
    uint16_t date = 0;
    uint16_t time = 0;
    ASSERT_TRUE(FileTimeToDosDateTime(ft, date, time));
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.time);
    uint64_t back;
    ASSERT_TRUE(DosDateTimeToFileTime(date, time, back));
    EXPECT_EQ(back, ft);
    // An odd second falls into the step below it.
    ASSERT_TRUE(FileTimeToDosDateTime(ft + kSecond + 1, date, time));
    EXPECT_EQ(time, c.time);
  }
  uint64_t ft;
  ASSERT_TRUE(SystemTimeToFileTime(Fields(1979, 12, 31, 23, 59, 59), ft));
  uint16_t date;
  uint16_t time;
  EXPECT_FALSE(FileTimeToDosDateTime(ft, date, time));
  ASSERT_TRUE(SystemTimeToFileTime(Fields(2108, 1, 1), ft));
  EXPECT_FALSE(FileTimeToDosDateTime(ft, date, time));
  const uint16_t badDates[] = {0x0000 /* month 0 */, 0x01A1 /* month 13 */, 0x0020 /* day 0 */,
                               0x005E /* February 30 */};
  for (uint16_t d : badDates) EXPECT_FALSE(DosDateTimeToFileTime(d, 0, ft)) << d;
  EXPECT_FALSE(DosDateTimeToFileTime(0x0021, 30, ft));        // seconds field 30
  EXPECT_FALSE(DosDateTimeToFileTime(0x0021, 24 << 11, ft));  // hour 24
}

class WinFoldersTest : public testsupport::TempDirTest {};

TEST_F(WinFoldersTest, TempPathEndsWithASlash) {
  EXPECT_EQ(GetTempPath(), TmpDir().string() + "/");
  unsetenv("TMPDIR");
  EXPECT_EQ(GetTempPath(), "/tmp/");
}

TEST_F(WinFoldersTest, AppDataFolderFromXdgElseHome) {
  std::string folder;
  setenv("XDG_DATA_HOME", (dir() / "xdg/deep/").c_str(), 1);
  ASSERT_TRUE(GetAppDataFolder(folder));
  EXPECT_EQ(folder, (dir() / "xdg/deep").string());
  EXPECT_TRUE(fs::is_directory(folder));

  const char* savedHome = getenv("HOME");
  std::string home = savedHome ? savedHome : "";
  setenv("HOME", (dir() / "home").c_str(), 1);
  for (const char* xdg : {"", "relative/path"}) {
    setenv("XDG_DATA_HOME", xdg, 1);
    ASSERT_TRUE(GetAppDataFolder(folder, false));
    EXPECT_EQ(folder, (dir() / "home/.local/share").string());
    EXPECT_FALSE(fs::exists(folder));
  }
  ASSERT_TRUE(GetAppDataFolder(folder, true));
  EXPECT_TRUE(fs::is_directory(folder));
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_FALSE(GetAppDataFolder(folder));
  setenv("HOME", home.c_str(), 1);
}

TEST_F(WinFoldersTest, ListsEntriesWithoutFollowingLinks) {
  testsupport::WriteFile(dir() / "list/a.txt", "12345");
  fs::create_directories(dir() / "list/sub");
  fs::create_symlink(dir() / "list/sub", dir() / "list/link");
  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(ListDirectory((dir() / "list").string(), entries));
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& x, const DirectoryEntry& y) { return x.name < y.name; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "a.txt");
  EXPECT_EQ(entries[0].kind, EntryKind::kFile);
  EXPECT_EQ(entries[0].size, 5u);
  EXPECT_GT(entries[0].lastWriteTime, kUnix);
  EXPECT_EQ(entries[1].name, "link");
  EXPECT_EQ(entries[1].kind, EntryKind::kLink);
  EXPECT_EQ(entries[2].name, "sub");
  EXPECT_EQ(entries[2].kind, EntryKind::kFolder);
  EXPECT_FALSE(ListDirectory((dir() / "missing").string(), entries));
  EXPECT_TRUE(entries.empty());
}

}  // namespace
}  // namespace win
