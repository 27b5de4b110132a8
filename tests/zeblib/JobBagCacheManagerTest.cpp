// The cache of open and packaged job bags: the exact file it writes, how it
// reads files others wrote or broke, and what a failed write leaves.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "zeblib/JobBagCacheManager.h"
#include "zeblib/JobBagCacheManagerImpl.h"

namespace zeblib {

using vendra::tqs::TqFile;

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Serves for plain files as well as folders: CacheFile() passes the cache file's own path through
// it.
TqFile Folder(const std::string& path) { return TqFile(vendra::tqs::UTF8ToTqString(path)); }

// The iteration order of a directory is unspecified, so callers compare the result only with a
// single name. Hidden files are listed too, which is how a leftover temporary file would show up.
std::vector<std::string> ListNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// Sets a file's modification time to a whole number of seconds since 1970.
void SetMTime(const fs::path& file, time_t seconds) {
  // The first element is the access time and the second the modification time. The microseconds
  // are zero, so a later stat gives back exactly the value passed in.
  struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimes(file.c_str(), times), 0);
}

// Gives each test its own empty cache folder and the path of a cache file that does not exist yet.
class JobBagCacheTest : public testsupport::TempDirTest {
 protected:
  // The base must run first, because dir() is used right after it. The folder is made here because
  // the manager does not make it for a path handed to it: the "missing folder" case further down
  // expects a failed add.
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directories(dir() / "cache");
  }
  fs::path CachePath() const { return dir() / "cache" / "OpenJobBags.xml"; }
  TqFile CacheFile() const { return Folder(CachePath().string()); }
};

// Used both in the exact byte comparisons and as the start of the hand-written files, so the line
// ending must stay CR LF.
constexpr char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Checks the file in three ways: byte by byte, through an unrelated XML parser, and through a
// second manager.
TEST_F(JobBagCacheTest, WritesExactBytesThatOthersAndWeReadBack) {
  JobBagCacheManagerImpl cache(CacheFile());
  ASSERT_EQ(cache.AddOpenJobBag(URI("file:///jobs/a.zip"), Folder("/home/u/edit/a")), kResultOk);
  // The two kinds of escaping must not mix. The %26 in the URI is kept as it stands, while the &
  // and the quotes in the folder become &amp; and &quot; in the attribute.
  ASSERT_EQ(cache.AddOpenJobBag(URI("file:///jobs/b%26c.zip"), Folder("/home/u/R&D \"q\"/b")), kResultOk);
  ASSERT_EQ(cache.AddPackagedJobBag(Folder("/home/u/done")), kResultOk);

  // Open entries keep the order in which they were added, and the packaged entry follows them.
  std::string expected = std::string(kHeader) +
                         "<OpenJobBags>\r\n"
                         "\t<OpenJobBag package=\"file:///jobs/a.zip\" local=\"/home/u/edit/a\"/>\r\n"
                         "\t<OpenJobBag package=\"file:///jobs/b%26c.zip\" local=\"/home/u/R&amp;D &quot;q&quot;/b\"/>\r\n"
                         "\t<PackagedJobBag local=\"/home/u/done\"/>\r\n"
                         "</OpenJobBags>\r\n";
  EXPECT_EQ(ReadFile(CachePath()), expected);

  std::string parsed;
  ASSERT_EQ(testsupport::RunCommand("python3 -c \"import sys, xml.etree.ElementTree as E\n"
                                    "for e in E.parse(sys.argv[1]).getroot(): print(e.tag, e.get('package'), e.get('local'))\" '" +
                                        CachePath().string() + "'",
                                    &parsed),
            0);
  // Python prints None for the package of a packaged entry, because that element carries only a
  // local attribute.
  EXPECT_EQ(parsed,
            "OpenJobBag file:///jobs/a.zip /home/u/edit/a\n"
            "OpenJobBag file:///jobs/b%26c.zip /home/u/R&D \"q\"/b\n"
            "PackagedJobBag None /home/u/done\n");

  // A fresh object has nothing in memory, so what it returns must come from the file.
  JobBagCacheManagerImpl reader(CacheFile());
  ASSERT_EQ(reader.GetOpenJobBagCount(), 2u);
  URI package;
  TqFile local;
  ASSERT_TRUE(reader.GetOpenJobBag(1, package, local));
  EXPECT_EQ(package.ToString(), "file:///jobs/b%26c.zip");
  EXPECT_EQ(local, Folder("/home/u/R&D \"q\"/b"));
  ASSERT_EQ(reader.GetPackagedJobBagCount(), 1u);
  ASSERT_TRUE(reader.GetPackagedJobBag(0, local));
  EXPECT_EQ(local, Folder("/home/u/done"));
}

TEST_F(JobBagCacheTest, SingletonLivesUnderTheApplicationDataFolderAndRereadsAfterRestart) {
  fs::path folder = DataHome() / "Vendra" / "Folvane" / "Version 5.0" / "JobBag Cache";
  JobBagCacheManager* cache = JobBagCacheManager::GetInstance();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(JobBagCacheManager::GetInstance(), cache);
  ASSERT_TRUE(fs::is_directory(folder));
  // Only the owner may read, write or enter the folder: the mode is 0700.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  // Getting the instance makes the folder but no file; the first successful add writes it.
  EXPECT_FALSE(fs::exists(folder / "OpenJobBags.xml"));

  ASSERT_EQ(cache->AddOpenJobBag(URI("file:///jobs/a.zip"), Folder("/e/a")), kResultOk);
  EXPECT_TRUE(fs::exists(folder / "OpenJobBags.xml"));

  // Dropping the instance stands in for a restart, so the next GetInstance() has to read the file
  // again, including the entry put in by hand below.
  JobBagCacheManager::DestroyInstance();
  std::string text = ReadFile(folder / "OpenJobBags.xml");
  // Inserting before the closing tag keeps the file well formed, so both the old and the new entry
  // should load.
  text.insert(text.find("</OpenJobBags>"), "\t<PackagedJobBag local=\"/outside/edit\"/>\r\n");
  WriteFile(folder / "OpenJobBags.xml", text);

  cache = JobBagCacheManager::GetInstance();
  TqFile local;
  EXPECT_TRUE(cache->FindOpenJobBag(URI("file:///jobs/a.zip"), &local));
  EXPECT_EQ(local, Folder("/e/a"));
  ASSERT_EQ(cache->GetPackagedJobBagCount(), 1u);
  // Leaves no instance behind that would still point into this test's data folder.
  JobBagCacheManager::DestroyInstance();
}

TEST_F(JobBagCacheTest, AwkwardPathsReadBackUnchanged) {
  // Markup characters, an apostrophe, white space controls, UTF-8 beyond ASCII and the DEL
  // character, all of which XML 1.0 can carry.
  const std::vector<std::string> paths = {
      "/u/a&b<c>d", "/u/it's", "/u/tab\there", "/u/line\nbreak", "/u/cr\rhere", "/u/caf\xC3\xA9", "/u/ \x7F"};
  {
    JobBagCacheManagerImpl cache(CacheFile());
    for (const std::string& path : paths) ASSERT_EQ(cache.AddPackagedJobBag(Folder(path)), kResultOk) << path;
  }
  // An XML parser turns a raw tab, line feed or carriage return in an attribute into a space. Only
  // a character reference such as &#9; brings the same path back.
  EXPECT_NE(ReadFile(CachePath()).find("/u/tab&#9;here"), std::string::npos);
  EXPECT_NE(ReadFile(CachePath()).find("/u/line&#10;break"), std::string::npos);
  EXPECT_NE(ReadFile(CachePath()).find("/u/cr&#13;here"), std::string::npos);
  JobBagCacheManagerImpl reader(CacheFile());
  ASSERT_EQ(reader.GetPackagedJobBagCount(), paths.size());
  for (uint32_t i = 0; i < paths.size(); ++i) {
    TqFile local;
    ASSERT_TRUE(reader.GetPackagedJobBag(i, local));
    EXPECT_EQ(local.GetUTF8Path(), paths[i]);
  }
}

// XML 1.0 cannot hold characters such as 0x07 or 0x1B, not even as character references. Such a
// path must be refused before it changes the lists or the file.
TEST_F(JobBagCacheTest, PathWithAnotherControlCharacterIsRefused) {
  JobBagCacheManagerImpl cache(CacheFile());
  ASSERT_EQ(cache.AddPackagedJobBag(Folder("/u/first")), kResultOk);
  std::string before = ReadFile(CachePath());
  EXPECT_EQ(cache.AddPackagedJobBag(Folder("/u/bell\x07")), kResultFailed);
  EXPECT_EQ(cache.AddOpenJobBag(URI("file:///p.zip"), Folder("/u/esc\x1B")), kResultFailed);
  EXPECT_EQ(cache.GetPackagedJobBagCount(), 1u);
  EXPECT_EQ(cache.GetOpenJobBagCount(), 0u);
  EXPECT_EQ(ReadFile(CachePath()), before);
}

TEST_F(JobBagCacheTest, EmptyCacheAndItsFirstAndLastEntries) {
  JobBagCacheManagerImpl cache(CacheFile());
  EXPECT_EQ(cache.GetOpenJobBagCount(), 0u);
  EXPECT_EQ(cache.GetPackagedJobBagCount(), 0u);
  EXPECT_FALSE(cache.FindOpenJobBag(URI("file:///p.zip"), nullptr));
  // Removing from an empty cache fails and, as the next check shows, does not create the file
  // either.
  EXPECT_EQ(cache.RemoveOpenJobBag(URI("file:///p.zip")), kResultFailed);
  EXPECT_FALSE(fs::exists(CachePath()));

  // Filled with recognisable values, so the checks after the failed call prove that it leaves its
  // output arguments alone.
  URI package("file:///untouched");
  TqFile local = Folder("/untouched");
  EXPECT_FALSE(cache.GetOpenJobBag(0, package, local));
  EXPECT_EQ(package.ToString(), "file:///untouched");
  EXPECT_EQ(local, Folder("/untouched"));

  ASSERT_EQ(cache.AddOpenJobBag(URI("file:///p.zip"), Folder("/e/p")), kResultOk);
  // With one entry, index 1 is the first one past the end.
  EXPECT_FALSE(cache.GetOpenJobBag(1, package, local));
  ASSERT_EQ(cache.RemoveOpenJobBag(URI("file:///p.zip")), kResultOk);
  // Removing the last entry keeps the file and writes an empty root element.
  EXPECT_EQ(ReadFile(CachePath()), std::string(kHeader) + "<OpenJobBags>\r\n</OpenJobBags>\r\n");
  EXPECT_EQ(ListNames(dir() / "cache"), std::vector<std::string>{"OpenJobBags.xml"});
}

TEST_F(JobBagCacheTest, AddingAnEqualEntryTouchesNothing) {
  JobBagCacheManagerImpl cache(CacheFile());
  ASSERT_EQ(cache.AddOpenJobBag(URI("file:///p.zip"), Folder("/e/p")), kResultOk);
  ASSERT_EQ(cache.AddPackagedJobBag(Folder("/e/q")), kResultOk);
  // An old, known time makes any rewrite visible, even one that would write the same bytes.
  SetMTime(CachePath(), 1000000000);
  std::string before = ReadFile(CachePath());

  EXPECT_EQ(cache.AddOpenJobBag(URI("file:///p.zip"), Folder("/e/p")), kResultOk);
  EXPECT_EQ(cache.AddOpenJobBag(URI("file:///P.ZIP"), Folder("/e/p")), kResultOk);  // file paths ignore case
  EXPECT_EQ(cache.AddPackagedJobBag(Folder("/e/q")), kResultOk);
  // A removal that finds nothing must not write either, so it comes before the time is checked.
  EXPECT_EQ(cache.RemoveOpenJobBag(URI("file:///other.zip")), kResultFailed);
  struct stat st;
  ASSERT_EQ(stat(CachePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000000);
  EXPECT_EQ(ReadFile(CachePath()), before);
  EXPECT_EQ(cache.GetOpenJobBagCount(), 1u);
}

// An entry is the pair of package and folder, so one package may be listed twice. Lookups and
// removals by package take the earliest entry.
TEST_F(JobBagCacheTest, OnePackageInTwoFoldersFindsAndRemovesTheFirst) {
  JobBagCacheManagerImpl cache(CacheFile());
  ASSERT_EQ(cache.AddOpenJobBag(URI("file:///jobs/Bag.zip"), Folder("/e/one")), kResultOk);
  ASSERT_EQ(cache.AddOpenJobBag(URI("file:///jobs/Bag.zip"), Folder("/e/two")), kResultOk);
  ASSERT_EQ(cache.GetOpenJobBagCount(), 2u);

  TqFile local;
  // Host-less file URIs match without regard to case, here in both the folder and the file name.
  ASSERT_TRUE(cache.FindOpenJobBag(URI("file:///JOBS/bag.ZIP"), &local));
  EXPECT_EQ(local, Folder("/e/one"));
  // The text after the slashes is the same, but another scheme makes it another package.
  EXPECT_FALSE(cache.FindOpenJobBag(URI("http://jobs/Bag.zip"), nullptr));

  ASSERT_EQ(cache.RemoveOpenJobBag(URI("file:///jobs/bag.zip")), kResultOk);
  ASSERT_TRUE(cache.FindOpenJobBag(URI("file:///jobs/Bag.zip"), &local));
  EXPECT_EQ(local, Folder("/e/two"));
}

TEST_F(JobBagCacheTest, AnotherInstanceSeesChangesAtItsNextCall) {
  JobBagCacheManagerImpl first(CacheFile());
  JobBagCacheManagerImpl second(CacheFile());
  // This read happens before the file exists, so the second manager must later notice that a file
  // has appeared.
  EXPECT_EQ(second.GetOpenJobBagCount(), 0u);
  ASSERT_EQ(first.AddOpenJobBag(URI("file:///p.zip"), Folder("/e/p")), kResultOk);
  EXPECT_TRUE(second.FindOpenJobBag(URI("file:///p.zip"), nullptr));
  // A change keeps what the other wrote: each change rereads first.
  ASSERT_EQ(second.AddPackagedJobBag(Folder("/e/q")), kResultOk);
  EXPECT_EQ(first.GetPackagedJobBagCount(), 1u);
  EXPECT_EQ(first.GetOpenJobBagCount(), 1u);
  // A file that has gone counts as an empty cache; the lists held in memory are not kept.
  fs::remove(CachePath());
  EXPECT_EQ(first.GetOpenJobBagCount(), 0u);
}

// One broken or odd file, the counts expected from it, and whether a later call reads it again
// though its time is unchanged.
struct MalformedCase {
  const char* name;
  std::string body;  // after the XML declaration
  uint32_t open;
  uint32_t packaged;
  bool reread;  // the file does not count as read, so it is read again each time
};

TEST_F(JobBagCacheTest, MalformedFilesListWhatTheyCanAndNeverCrash) {
  const std::string entry = "\t<OpenJobBag package=\"file:///a.zip\" local=\"/e/a\"/>\r\n";
  const std::string other = "\t<OpenJobBag package=\"file:///b.zip\" local=\"/e/b\"/>\r\n";
  // The file counts as read when only attributes are missing or odd, but not when an element is
  // unknown or misplaced or the XML breaks off. Entries before a break still count: "truncated"
  // gives 1. The last case needs an explicit length because its text starts with a zero byte; 12
  // is three bytes, eight characters and the literal's own terminator.
  const std::vector<MalformedCase> cases = {
      {"well formed", "<OpenJobBags>\r\n" + entry + other + "</OpenJobBags>\r\n", 2, 0, false},
      {"unknown element beside entries", "<OpenJobBags>\r\n" + entry + "\t<Other/>\r\n" + other + "</OpenJobBags>", 2,
       0, true},
      {"entry inside a packaged entry",
       "<OpenJobBags><PackagedJobBag local=\"/p\">" + entry + "</PackagedJobBag></OpenJobBags>", 0, 1, true},
      {"missing attributes",
       "<OpenJobBags><OpenJobBag package=\"file:///a.zip\"/><OpenJobBag local=\"/e\"/><PackagedJobBag/>" + other +
           "</OpenJobBags>",
       1, 0, false},
      {"truncated", "<OpenJobBags>\r\n" + entry + "\t<OpenJobBag package=\"file:", 1, 0, true},
      {"other root", "<Bags>" + entry + "</Bags>", 0, 0, true},
      {"namespaced names", "<x:OpenJobBags xmlns:x=\"urn:x\"><x:OpenJobBag package=\"file:///a\" local=\"/a\"/></x:OpenJobBags>",
       1, 0, false},
      {"package that is no URI", "<OpenJobBags><OpenJobBag package=\"%%:/ (%zz#\" local=\"/e\"/></OpenJobBags>", 1,
       0, false},
      {"not XML at all", std::string("\x00\xFF\xFE garbage", 12), 0, 0, true},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = std::string(kHeader) + c.body;
    WriteFile(CachePath(), text);
    // The same time is set again after the content is replaced, so time alone cannot tell the two
    // versions apart.
    SetMTime(CachePath(), 1000000000);
    JobBagCacheManagerImpl cache(CacheFile());
    EXPECT_EQ(cache.GetOpenJobBagCount(), c.open);
    EXPECT_EQ(cache.GetPackagedJobBagCount(), c.packaged);

    // Replace the content but keep the time: only a file not counted as read
    // is read again.
    WriteFile(CachePath(), std::string(kHeader) + "<OpenJobBags>" + entry + entry + entry + "</OpenJobBags>");
    SetMTime(CachePath(), 1000000000);
    // Three cannot be mistaken for a first result, as no case lists more than 2. It also shows
    // that equal entries in a file are not merged on reading. For "well formed" the count stays 2
    // although the size changed.
    EXPECT_EQ(cache.GetOpenJobBagCount(), c.reread ? 3u : c.open);
  }
}

TEST_F(JobBagCacheTest, UnwritableCacheFailsAndKeepsTheLists) {
  struct Place {
    const char* name;
    TqFile file;
  };
  fs::create_directories(dir() / "blocked" / "OpenJobBags.xml");  // a folder where the file must go
  const std::vector<Place> places = {
      {"no application-data folder", TqFile()},
      {"missing folder", Folder((dir() / "nowhere" / "OpenJobBags.xml").string())},
      {"a folder in the way", Folder((dir() / "blocked" / "OpenJobBags.xml").string())},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    JobBagCacheManagerImpl cache(place.file);
    // Both adds must fail for each place, and the checks after them show that a refused entry does
    // not stay in memory.
    EXPECT_EQ(cache.AddOpenJobBag(URI("file:///p.zip"), Folder("/e/p")), kResultFailed);
    EXPECT_EQ(cache.AddPackagedJobBag(Folder("/e/q")), kResultFailed);
    EXPECT_EQ(cache.GetOpenJobBagCount(), 0u);
    EXPECT_EQ(cache.GetPackagedJobBagCount(), 0u);
    EXPECT_FALSE(cache.FindOpenJobBag(URI("file:///p.zip"), nullptr));
  }
  // The failed attempts leave no temporary file beside the folder in the way.
  EXPECT_EQ(ListNames(dir() / "blocked"), std::vector<std::string>{"OpenJobBags.xml"});
}

// A write that runs out of room part-way (here the file-size limit) must
// leave the old file and the old lists.
TEST_F(JobBagCacheTest, ShortWriteLeavesTheOldFileAndLists) {
  JobBagCacheManagerImpl cache(CacheFile());
  ASSERT_EQ(cache.AddOpenJobBag(URI("file:///p.zip"), Folder("/e/p")), kResultOk);
  std::string before = ReadFile(CachePath());

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when a write passes the limit. Ignored, the write
  // fails with an error that the manager can handle.
  sighandler_t savedHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Leaves room for the old content and 10 bytes more, while the new entry needs far more, so the
  // write is cut part-way. Only the soft limit is lowered, which allows it to be raised again.
  small.rlim_cur = before.size() + 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Result added = cache.AddOpenJobBag(URI("file:///second-package-with-a-long-name.zip"), Folder("/e/second"));
  // Read while the limit still holds. Results are kept in variables and checked only after the
  // limit and the handler are restored, so that test output is not cut short as well.
  uint32_t count = cache.GetOpenJobBagCount();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedHandler);

  EXPECT_EQ(added, kResultFailed);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(ReadFile(CachePath()), before);
  // The cut-off file must not stay behind under another name.
  EXPECT_EQ(ListNames(dir() / "cache"), std::vector<std::string>{"OpenJobBags.xml"});
}

}  // namespace
}  // namespace zeblib
