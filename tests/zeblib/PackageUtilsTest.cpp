/*
 * Checks the helpers of PackageUtils against their edge cases, from stream copying and archive
 * fields to paths, names and number parsing. The stream tests look at what was asked of an
 * in-memory stream and what arrived, while the file tests reach a temporary folder through file
 * URIs. Most of the others walk a table and add the case to the message. The time zone test
 * changes process-wide state and puts it back before it ends.
 */
#include "zeblib/PackageUtils.h"

#include <locale.h>
#include <stdlib.h>
#include <sys/xattr.h>
#include <time.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/win/WinCalls.h"
#include "tests/support/TempDir.h"
#include "tests/zeblib/MemoryStreams.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;
using vendra::tqs::TqPathComponent;
using vendra::tqs::TqString;

namespace {

using testsupport::MemoryInputStream;
using testsupport::MemoryOutputStream;
using vendra::tqs::TqOSTypeAttribute;
using vendra::tqs::TqTimeAttribute;
using vendra::tqs::ToUTF8;
using vendra::tqs::UTF8ToTqString;

// Byte i is i * 31 + 7 cut to eight bits, so the data starts 7, 38, 69 and repeats after 256
// bytes. Blocks of 1024 bytes therefore look alike, and a lost one shows in the length.
std::string Pattern(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 31 + 7);
  return data;
}

TEST(CopyStreamTest, CopiesToTheEndAndReportsShortWrites) {
  EXPECT_EQ(CopyStream(nullptr, nullptr), kResultIOError);
  MemoryInputStream empty("");
  EXPECT_EQ(CopyStream(&empty, nullptr), kResultIOError);
  MemoryOutputStream sink;
  EXPECT_EQ(CopyStream(&empty, &sink), kResultOk);
  EXPECT_TRUE(sink.Data().empty());

  MemoryInputStream big(Pattern(3000));
  MemoryOutputStream copy;
  EXPECT_EQ(CopyStream(&big, &copy), kResultOk);
  EXPECT_EQ(copy.Data(), Pattern(3000));
  for (uint32_t count : big.ReadCounts()) EXPECT_EQ(count, 1024u);

  MemoryInputStream chunked(Pattern(3000));
  chunked.SetMaxChunk(100);  // short reads before the end do not end the copy
  MemoryOutputStream chunkedCopy;
  EXPECT_EQ(CopyStream(&chunked, &chunkedCopy), kResultOk);
  EXPECT_EQ(chunkedCopy.Data(), Pattern(3000));

  MemoryInputStream input(Pattern(3000));
  // Room for the first 1024-byte block and 476 bytes of the second: the sink's short count must
  // come back as an error, not as a finished copy.
  MemoryOutputStream full(1500);
  EXPECT_EQ(CopyStream(&input, &full), kResultIOError);
}

TEST(CopyStreamTest, MovesTheBlockSizeItIsGiven) {
  MemoryInputStream input(Pattern(70000));
  MemoryOutputStream copy;
  EXPECT_EQ(CopyStream(&input, &copy, 64 * 1024), kResultOk);
  EXPECT_EQ(copy.Data(), Pattern(70000));
  for (uint32_t count : input.ReadCounts()) EXPECT_EQ(count, 64u * 1024);
}

TEST(CopyStreamTest, AReadFailureIsNotTheEnd) {
  MemoryInputStream failing(Pattern(3000));
  failing.FailAfter(1500);
  MemoryOutputStream copy;
  EXPECT_EQ(CopyStream(&failing, &copy), kResultIOError);
  // The second read returns 476 bytes and raises the failure flag in the same call. Those bytes
  // must still be written before the error is reported, which gives 1024 + 476 = 1500.
  EXPECT_EQ(copy.Data(), Pattern(1500));
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

TEST(ZipItFieldTest, MakesTheTwentyByteField) {
  std::vector<uint8_t> field = {1, 2, 3};
  // With type and creator both 0 there is nothing to store, and the caller's vector must stay as
  // it was.
  EXPECT_FALSE(MakeZipItExtraField(0, 0, field));
  EXPECT_EQ(field, Bytes({1, 2, 3}));
  // Success replaces the old contents instead of appending. The block id 0x2705 and the size 16
  // are stored low byte first, then come the signature, the type and the creator high byte first,
  // and four zero bytes: 4 + 16 = 20.
  ASSERT_TRUE(MakeZipItExtraField(0x54455854, 0, field));
  EXPECT_EQ(field, Bytes({0x05, 0x27, 0x10, 0x00, 0x5A, 0x50, 0x49, 0x54, 0x54, 0x45, 0x58, 0x54,
                          0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(MakeZipItExtraField(0, 0x01020304, field));
  EXPECT_EQ(std::vector<uint8_t>(field.begin() + 8, field.begin() + 16),
            Bytes({0, 0, 0, 0, 1, 2, 3, 4}));
}

TEST(ZipItFieldTest, FindsTheFieldAmongOtherBlocks) {
  // A well-formed foreign block: the search has to step over 4 header bytes and 5 data bytes to
  // reach what follows.
  const std::vector<uint8_t> other = Bytes({0x55, 0x54, 0x05, 0x00, 1, 2, 3, 4, 5});
  // The short form without the four closing zero bytes. Its name counts the data, 16 bytes with
  // the header, whereas twenty below counts the whole field.
  const std::vector<uint8_t> twelve =
      Bytes({0x05, 0x27, 0x0C, 0x00, 'Z', 'P', 'I', 'T', 'T', 'E', 'X', 'T', 't', 't', 'x', 't'});
  std::vector<uint8_t> twenty;
  ASSERT_TRUE(MakeZipItExtraField(0x54455854, 0x74747874, twenty));
  const auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Size and data shrink together, so the block is intact but one byte short of the 4 + 4 + 4 that
  // signature, type and creator need.
  std::vector<uint8_t> eleven = twelve;
  eleven[2] = 0x0B;
  eleven.pop_back();
  std::vector<uint8_t> wrongSignature = twelve;
  wrongSignature[4] = 'X';
  std::vector<uint8_t> overrun = twelve;
  overrun[2] = 0x0D;
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    bool found;
  } cases[] = {
      {"twenty bytes", twenty, true},
      {"after another block", join(other, twenty), true},
      {"twelve bytes", twelve, true},
      {"eleven bytes", eleven, false},
      {"wrong signature, then the field", join(wrongSignature, twelve), true},
      {"size runs past the end", overrun, false},
      {"another block, then 3 bytes", join(other, Bytes({5, 0x27, 0})), false},
      {"fewer than 4 bytes", Bytes({5, 0x27, 0}), false},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    uint32_t type = 0;
    uint32_t creator = 0;
    EXPECT_EQ(FindZipItExtraField(c.data.data(), static_cast<uint32_t>(c.data.size()), type, creator),
              c.found)
        << c.name;
    if (c.found) {
      EXPECT_EQ(type, 0x54455854u) << c.name;
      EXPECT_EQ(creator, 0x74747874u) << c.name;
    }
  }
  uint32_t type;
  uint32_t creator;
  EXPECT_FALSE(FindZipItExtraField(nullptr, 20, type, creator));
}

class PackageFilesTest : public testsupport::TempDirTest {
 protected:
  URI UriOf(const std::string& relative) const {
    URI uri;
    EXPECT_TRUE(URI::FromFile(TqFile(UTF8ToTqString((dir() / relative).string())), uri));
    return uri;
  }
};

TEST_F(PackageFilesTest, TempFilesMovesAndTimes) {
  TqFile temp;
  ASSERT_TRUE(CreateTempFile(temp));
  std::filesystem::path p = temp.GetUTF8Path();
  EXPECT_EQ(p.parent_path(), TmpDir());
  EXPECT_EQ(p.filename().string().rfind("zeb", 0), 0u);
  EXPECT_EQ(p.filename().string().substr(p.filename().string().size() - 4), "temp");

  testsupport::WriteFile(p, "package");
  // The target exists and is longer than the new content, so writing over it without truncating
  // would leave old text behind "package".
  testsupport::WriteFile(dir() / "target.zip", "older and longer");
  EXPECT_EQ(MoveFileURI(UriOf(p.lexically_relative(dir()).string()), UriOf("target.zip")), kResultOk);
  EXPECT_EQ(testsupport::ReadFile(dir() / "target.zip"), "package");
  EXPECT_FALSE(std::filesystem::exists(p));
  EXPECT_EQ(MoveFileURI(URI("http://h/a"), UriOf("target.zip")), kResultFailed);
  EXPECT_EQ(MoveFileURI(UriOf("missing"), UriOf("target.zip")), kResultFailed);

  TqFile target(UTF8ToTqString((dir() / "target.zip").string()));
  const uint64_t stamp = 133000000000000000ULL;
  ASSERT_TRUE(target.SetAttribute(TqTimeAttribute::kModified, stamp));
  EXPECT_EQ(GetFileModificationTime(UriOf("target.zip")), stamp);
  // A missing file and a URI that is not a file both give 0 for the time.
  EXPECT_EQ(GetFileModificationTime(UriOf("missing")), 0u);
  EXPECT_EQ(GetFileModificationTime(URI("http://h/target.zip")), 0u);

  TqPath manifest = GetDefaultManifestPath();
  EXPECT_TRUE(manifest.IsRelative());
  EXPECT_EQ(ToUTF8(manifest.GetPath(vendra::tqs::kTqPathSlash)), "Manifest.fvjb");
}

TEST_F(PackageFilesTest, MacTypeAndCreatorByURI) {
  testsupport::WriteFile(dir() / "a.txt", "x");
  // Writing a probe first turns a file system without user extended attributes into a skip instead
  // of a failure.
  if (setxattr((dir() / "a.txt").c_str(), "user.zeb.probe", "x", 1, 0) != 0) {
    GTEST_SKIP() << "no user extended attributes here";
  }
  uint32_t type = 1;
  uint32_t creator = 1;
  EXPECT_FALSE(GetMacTypeAndCreator(UriOf("a.txt"), type, creator));
  TqFile file(UTF8ToTqString((dir() / "a.txt").string()));
  ASSERT_TRUE(file.SetAttribute(TqOSTypeAttribute::kType, 0));
  EXPECT_FALSE(GetMacTypeAndCreator(UriOf("a.txt"), type, creator));  // both 0
  ASSERT_TRUE(file.SetAttribute(TqOSTypeAttribute::kType, 0x54455854));
  ASSERT_TRUE(file.SetAttribute(TqOSTypeAttribute::kCreator, 0x74747874));
  ASSERT_TRUE(GetMacTypeAndCreator(UriOf("a.txt"), type, creator));
  EXPECT_EQ(type, 0x54455854u);
  EXPECT_EQ(creator, 0x74747874u);
  EXPECT_FALSE(GetMacTypeAndCreator(URI("x:/a.txt"), type, creator));
}

TEST(DosTimesEqualTest, ComparesAtTwoSecondLocalResolution) {
  const char* saved = getenv("TZ");
  // Copied because the setenv below may invalidate the pointer that getenv returned.
  std::string old = saved ? saved : "";
  // A fixed zone makes the local times below independent of the machine's setting: July falls in
  // summer time, two hours ahead of UTC.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  win::SystemTime st;
  st.year = 2024;
  st.month = 7;
  st.day = 1;
  st.hour = 21;
  st.minute = 59;
  st.second = 58;
  uint64_t base;
  ASSERT_TRUE(win::SystemTimeToFileTime(st, base));  // UTC; 23:59:58 local
  const uint64_t second = 10000000;
  EXPECT_TRUE(DosTimesEqual(base, base));
  // 23:59:59.5 local still belongs to the two-second step that starts at 23:59:58.
  EXPECT_TRUE(DosTimesEqual(base, base + second + second / 2));
  EXPECT_FALSE(DosTimesEqual(base, base + 2 * second));  // the next local day
  // One tick of 100 ns earlier is 23:59:57.9999999, which falls in the step before; times are cut
  // down, not rounded.
  EXPECT_FALSE(DosTimesEqual(base - 1, base));
  win::SystemTime early = st;
  early.year = 1979;
  early.month = 12;
  early.day = 31;
  early.hour = 12;
  uint64_t before1980;
  ASSERT_TRUE(win::SystemTimeToFileTime(early, before1980));
  // DOS dates start in 1980, so an earlier time has no DOS form and does not even equal itself.
  EXPECT_FALSE(DosTimesEqual(before1980, before1980));
  EXPECT_FALSE(DosTimesEqual(0, 0));
  if (saved) {
    setenv("TZ", old.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(PackagePathTest, ValidAndSafePaths) {
  // The two checks are independent: "a/b." is safe but not valid, "/etc/passwd" is valid but not
  // safe. The last row passes its length because a plain literal would end at the NUL.
  struct Case {
    std::u16string text;
    bool valid;
    bool safe;
  } cases[] = {
      {u"a/b.txt", true, true},
      {u"assets/caf\u00E9.png", true, true},
      {u"a/b.", false, true},
      {u".", false, false},
      {u"a/../b", false, false},
      {u"a/\tb", false, true},  // controls are refused by the library check only
      {u"a/\x7F", false, true},
      {u"", false, false},
      {u"/etc/passwd", true, false},
      {u"a\\b", true, false},
      {u"C:x", true, true},
      {std::u16string(u"a\0b", 3), false, false},
  };
  for (const Case& c : cases) {
    TqPath path(TqString(c.text), vendra::tqs::kTqPathSlash);
    EXPECT_EQ(IsValidPackagePath(path), c.valid) << ToUTF8(TqString(c.text));
    EXPECT_EQ(IsSafeRelativePath(path), c.safe) << ToUTF8(TqString(c.text));
  }
  TqPath emptyName;
  emptyName.InsertComponent(0, TqPathComponent(TqString("")));
  EXPECT_FALSE(IsSafeRelativePath(emptyName));
  EXPECT_FALSE(IsValidPackagePath(emptyName));
}

TEST(PackagePathTest, ManifestNamesAndNumberedNames) {
  for (const char16_t* text : {u"Manifest.fvjb", u"MANIFEST.FVJB", u"manifest.Fvjb"}) {
    EXPECT_TRUE(IsDefaultManifestPath(TqPath(TqString(text), vendra::tqs::kTqPathSlash)));
  }
  for (const char16_t* text : {u"Manifest.fvj", u"a/Manifest.fvjb", u"_Manifest.fvjb"}) {
    EXPECT_FALSE(IsDefaultManifestPath(TqPath(TqString(text), vendra::tqs::kTqPathSlash)));
  }
  struct Case {
    const char* name;
    int counter;
    // The counter goes before the last dot, so "a.b.tar" becomes "a.b10.tar". A dot at the very
    // start does not begin an extension, and the counter then goes at the end.
    const char* numbered;
  } cases[] = {{"photo.jpg", 2, "photo2.jpg"}, {"notes", 3, "notes3"}, {"a.b.tar", 10, "a.b10.tar"},
               {".hidden", 2, ".hidden2"}};
  for (const Case& c : cases) {
    EXPECT_EQ(NumberedName(TqPathComponent(TqString(c.name)), c.counter), TqString(c.numbered)) << c.name;
  }
}

TEST(CompareNoCaseTest, FoldsCaseWithoutTouchingTheLocale) {
  // A null argument asks for the current locale without setting it. The answer is copied, since a
  // later setlocale call may overwrite the C library's buffer.
  const std::string before = setlocale(LC_CTYPE, nullptr);
  struct Case {
    std::u16string a;
    std::u16string b;
    // "a" must sort before "B" although its code is higher, 97 against 66, so the order uses
    // folded letters too. A text that is a prefix of the other sorts first.
    int sign;
  } cases[] = {
      {u"Manifest.FVJB", u"manifest.fvjb", 0},
      {u"C:/Dir/A.txt", u"c:/dir/a.txt", 0},
      {u"\u00C9t\u00C9", u"\u00E9t\u00E9", 0},
      {u"a", u"B", -1},
      {u"B", u"a", 1},
      {u"ab", u"AB c", -1},
      {u"", u"", 0},
      {u"x", u"", 1},
  };
  for (const Case& c : cases) {
    int32_t r = CompareNoCase(TqString(c.a), TqString(c.b));
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << ToUTF8(TqString(c.a)) << " vs " << ToUTF8(TqString(c.b));
  }
  EXPECT_EQ(setlocale(LC_CTYPE, nullptr), before);
}

TEST(StringToDoubleTest, ParsesTheLongestNumberInTheCLocale) {
  struct Case {
    std::u16string text;
    // Text without a number is accepted and gives 0. U+00FF may appear but U+0100 fails the call,
    // even behind a readable "1.0".
    bool ok;
    double value;
  } cases[] = {
      {u"1.0", true, 1.0},      {u"1.0abc", true, 1.0}, {u"abc", true, 0.0},
      {u" 2.5e3", true, 2500},  {u"1,5", true, 1.0},    {u"-0.25", true, -0.25},
      {u"1.0\u0100", false, 0}, {u"\u00FF", true, 0.0},
  };
  for (const Case& c : cases) {
    // 42 is a marker: a failed call must leave the caller's value alone.
    double value = 42;
    EXPECT_EQ(StringToDouble(TqString(c.text), value), c.ok) << ToUTF8(TqString(c.text));
    EXPECT_EQ(value, c.ok ? c.value : 42) << ToUTF8(TqString(c.text));
  }
}

TEST(PseudoAttributesTest, FollowsTheStateTable) {
  struct Case {
    std::u16string data;
    bool ok;
    // What the map holds afterwards, also on failure: pairs completed before the fault stay, as
    // "x" does in the row with the escaped quote. A repeated name keeps its last value.
    std::map<std::string, std::string> pairs;
  } cases[] = {
      {u" a=\"1\"  b = \"x y\" ", true, {{"a", "1"}, {"b", "x y"}}},
      {u"a=1", false, {}},
      {u"a=\"x", false, {}},
      {u"a=\"x\\\"y\"", false, {{"a", "x"}}},
      {u"a=\"1\" a=\"2\"", true, {{"a", "2"}}},
      {u"", true, {}},
      {u"a x=\"1\"", true, {{"a", "1"}}},  // before "=" anything is skipped
      {u"a\\b=\"1\"", false, {}},
      {u"a1=\"1\"", false, {}},
      {u"a='1'", false, {}},
      {u"JobBagVersion=\"1.0\" encoding=\"caf\u00E9\"", true,
       {{"JobBagVersion", "1.0"}, {"encoding", "caf\xC3\xA9"}}},
      {u"a", false, {}},
      {u"a=\"\"", true, {{"a", ""}}},
  };
  for (const Case& c : cases) {
    // The stale entry must be gone after each call, failed ones included, as no row expects it.
    std::map<TqString, TqString> attributes{{TqString("stale"), TqString("x")}};
    EXPECT_EQ(ParsePseudoAttributes(TqString(c.data), attributes), c.ok) << ToUTF8(TqString(c.data));
    std::map<std::string, std::string> got;
    for (const auto& [k, v] : attributes) got[ToUTF8(k)] = ToUTF8(v);
    EXPECT_EQ(got, c.pairs) << ToUTF8(TqString(c.data));
  }
}

}  // namespace
}  // namespace zeblib
