/*
 * Exercises the file helpers against a real file system, inside a scratch folder made for each
 * test. Much of it concerns one way of writing: a private temporary file is made beside the
 * target, filled by a callback, given its final mode and moved over the target, so that a failure
 * leaves the old file whole. The rest covers moving, deleting, comparing paths, telling file kinds
 * and finding the user's folders, with symbolic links as the recurring hard case. Umask, working
 * folder and environment belong to the whole process, so tests that change them affect everything
 * that runs after them.
 */
#include "platform/tqs/CoreFileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace vendra::tqs {
namespace {

namespace fs = std::filesystem;

class CoreFileUtilsTest : public testsupport::TempDirTest {
 protected:
  static TqFile FileOf(const fs::path& path) { return TqFile(UTF8ToTqString(path.string())); }

  // Links are followed, so for a link this is the mode of its target. A path that cannot be
  // examined gives 0.
  static mode_t ModeOf(const fs::path& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  static struct timespec TimeOf(const fs::path& path) {
    // Zeroed first, so a missing path gives time 0 and not leftover memory.
    struct stat st = {};
    stat(path.c_str(), &st);
    return st.st_mtim;
  }

  // Replaces `path` with `text`, or with a failed write when `fail`.
  static bool Replace(const fs::path& path, const std::string& text, TqNewFileMode mode = TqNewFileMode::kUmask,
                      bool followLink = false, bool fail = false) {
    return CoreFileUtils::ReplaceFile(FileOf(path), mode, followLink, [&](std::FILE* out) {
      // The text is written before `fail` is looked at, so a forced failure happens with data
      // already in the temporary file.
      return std::fwrite(text.data(), 1, text.size(), out) == text.size() && !fail;
    });
  }

  // Names in the test's folder, less the scratch folders the fixture makes.
  std::set<std::string> Names() const {
    // Tests compare the whole set, so a temporary file left behind shows up as an extra name.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir())) names.insert(e.path().filename().string());
    names.erase("tmp");
    names.erase("data");
    return names;
  }
};

// Sets the umask for one scope.
class ScopedUmask {
 public:
  // umask() returns the old mask while setting the new one, which is how the destructor knows what
  // to restore.
  explicit ScopedUmask(mode_t mask) : saved_(umask(mask)) {}
  ~ScopedUmask() { umask(saved_); }

 private:
  mode_t saved_;
};

TEST_F(CoreFileUtilsTest, TempFilesAreNewPrivateAndDistinct) {
  TqFile a;
  TqFile b;
  ASSERT_TRUE(CoreFileUtils::CreateUniqueTempFile(TqString("zeb"), TqString("temp"), a));
  ASSERT_TRUE(CoreFileUtils::CreateUniqueTempFile(TqString("zeb"), TqString("temp"), b));
  EXPECT_NE(a, b);
  for (const TqFile& f : {a, b}) {
    fs::path p = f.GetUTF8Path();
    EXPECT_EQ(p.parent_path(), TmpDir());
    std::string name = p.filename().string();
    // The name is the prefix, six characters that make it unique, and the suffix as given, with no
    // dot added: 3 + 6 + 4.
    EXPECT_EQ(name.size(), 3u + 6u + 4u) << name;
    EXPECT_EQ(name.substr(0, 3), "zeb");
    EXPECT_EQ(name.substr(name.size() - 4), "temp");
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
  }
  TqFile bad;
  // A prefix containing a slash could place the file in another folder, so it is refused.
  EXPECT_FALSE(CoreFileUtils::CreateUniqueTempFile(TqString("../x"), TqString(""), bad));
}

TEST_F(CoreFileUtilsTest, TempFilesFallBackToTmpWithoutTmpdir) {
  unsetenv("TMPDIR");
  TqFile f;
  ASSERT_TRUE(CoreFileUtils::CreateUniqueTempFile(TqString("zebtest"), TqString(".x"), f));
  EXPECT_EQ(fs::path(f.GetUTF8Path()).parent_path(), "/tmp");
  // This file lies in the real /tmp, outside the scratch folder, so the test removes it itself.
  EXPECT_TRUE(f.Delete());
}

TEST_F(CoreFileUtilsTest, MoveReplacesAnExistingDestination) {
  testsupport::WriteFile(dir() / "from", "new");
  testsupport::WriteFile(dir() / "to", "old and longer");
  // The destination exists in both rounds and is replaced in both, whatever the flag. The source
  // is written again at the end of the loop because the move took it away.
  for (bool failIfExists : {false, true}) {
    ASSERT_TRUE(CoreFileUtils::MoveFileW(FileOf(dir() / "from"), FileOf(dir() / "to"),
                                         failIfExists));
    EXPECT_FALSE(fs::exists(dir() / "from"));
    EXPECT_EQ(testsupport::ReadFile(dir() / "to"), "new");
    testsupport::WriteFile(dir() / "from", "new");
  }
  EXPECT_FALSE(CoreFileUtils::MoveFileW(FileOf(dir() / "missing"), FileOf(dir() / "to"), false));
  EXPECT_EQ(testsupport::ReadFile(dir() / "to"), "new");
}

TEST_F(CoreFileUtilsTest, MoveAcrossFileSystemsCopiesEverything) {
  // /dev/shm is a tmpfs, the scratch folder normally is not.
  struct stat shm;
  struct stat here;
  // A rename cannot cross file systems, so the copying path is reached only when the two folders
  // are on different devices. Without such a pair there is nothing to test.
  if (stat("/dev/shm", &shm) != 0 || stat(dir().c_str(), &here) != 0 ||
      shm.st_dev == here.st_dev || access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no second file system to move across";
  }
  // mkdtemp writes the final name into this array, so it must not be a string constant.
  char pattern[] = "/dev/shm/zebmove-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  fs::path source = fs::path(pattern) / "big.bin";
  std::string data(300000, '\0');
  // Since 7 is odd, each run of 256 bytes holds every byte value once, zero included, so a copy
  // that treated the data as text would be noticed.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  testsupport::WriteFile(source, data);
  chmod(source.c_str(), 0640);
  TqFile src = FileOf(source);
  const uint64_t stamp = 133500000000000000ULL;
  // The fixed time and the mode 0640 are set on the source because a plain copy would give the
  // destination the current time and a default mode.
  ASSERT_TRUE(src.SetAttribute(TqTimeAttribute::kModified, stamp));
  testsupport::WriteFile(dir() / "dest.bin", "old");

  TqFile dest = FileOf(dir() / "dest.bin");
  EXPECT_TRUE(CoreFileUtils::MoveFileW(src, dest, false));
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(testsupport::ReadFile(dir() / "dest.bin"), data);
  uint64_t time = 0;
  ASSERT_TRUE(dest.GetAttribute(TqTimeAttribute::kModified, time));
  EXPECT_EQ(time, stamp);
  struct stat st;
  ASSERT_EQ(stat((dir() / "dest.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // No temporary copy is left beside the destination.
  size_t entries = 0;
  // The comparison is added as 0 or 1, which counts the entries other than the two folders of the
  // fixture.
  for (const auto& e : fs::directory_iterator(dir())) entries += e.path().filename() != "tmp" &&
                                                                 e.path().filename() != "data";
  EXPECT_EQ(entries, 1u);
  fs::remove_all(pattern);
}

TEST_F(CoreFileUtilsTest, RecursiveDeleteNeverFollowsLinks) {
  testsupport::WriteFile(dir() / "outside/keep.txt", "keep");
  testsupport::WriteFile(dir() / "bag/a/b/c.txt", "x");
  testsupport::WriteFile(dir() / "bag/top.txt", "x");
  fs::create_symlink(dir() / "outside", dir() / "bag/a/link-to-dir");
  fs::create_symlink(dir() / "outside/keep.txt", dir() / "bag/link-to-file");
  // Without write permission on this folder an ordinary user cannot remove c.txt from it, so the
  // delete has to deal with the mode first.
  chmod((dir() / "bag/a/b").c_str(), 0500);  // read-only folder inside

  // Without the recursive flag a folder that is not empty is refused and its content stays.
  EXPECT_FALSE(CoreFileUtils::DeleteDirectory(FileOf(dir() / "bag"), false));
  EXPECT_TRUE(fs::exists(dir() / "bag/top.txt"));
  EXPECT_TRUE(CoreFileUtils::DeleteDirectory(FileOf(dir() / "bag"), true));
  EXPECT_FALSE(fs::exists(dir() / "bag"));
  // The links inside the folder were removed as links: the folder and the file they pointed to are
  // still there.
  EXPECT_EQ(testsupport::ReadFile(dir() / "outside/keep.txt"), "keep");

  fs::create_symlink(dir() / "outside", dir() / "alias");
  // A link given as the folder itself is refused as well, even with the recursive flag.
  EXPECT_FALSE(CoreFileUtils::DeleteDirectory(FileOf(dir() / "alias"), true));
  EXPECT_TRUE(fs::exists(dir() / "outside/keep.txt"));

  fs::create_directory(dir() / "empty");
  EXPECT_TRUE(CoreFileUtils::DeleteDirectory(FileOf(dir() / "empty"), false));
  EXPECT_FALSE(CoreFileUtils::DeleteDirectory(FileOf(dir() / "outside/keep.txt"), true));
}

TEST_F(CoreFileUtilsTest, PathsEquivalentForExistingAndMissingPaths) {
  testsupport::WriteFile(dir() / "bag/x.txt", "x");
  fs::create_symlink(dir() / "bag", dir() / "alias");
  const std::string d = dir().string();
  // Paths that exist are compared by the file they lead to, so a link equals its target. When
  // neither exists only the text can decide: "new/b/../a" is reduced to "new/a", and letter case
  // counts.
  struct Case {
    std::string a;
    std::string b;
    bool same;
  } cases[] = {
      {d + "/bag", d + "/bag/", true},
      {d + "/bag", d + "//bag/./", true},
      {d + "/bag", d + "/alias", true},  // both exist: same inode
      {d + "/bag/x.txt", d + "/alias/x.txt", true},
      {d + "/bag", d + "/bag/x.txt", false},
      {d + "/new/a", d + "/new/b/../a", true},  // neither exists: lexical
      {d + "/new/a", d + "/new/A", false},
      {d + "/new", d + "/bag", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CoreFileUtils::PathsEquivalent(FileOf(c.a), FileOf(c.b), true), c.same)
        << c.a << " vs " << c.b;
  }
  // The last argument allows the comparison by text. Without it, even two identical paths are not
  // equivalent when nothing exists there.
  EXPECT_FALSE(CoreFileUtils::PathsEquivalent(FileOf(d + "/new"), FileOf(d + "/new"), false));

  // Relative paths are taken from the working folder.
  char saved[4096];
  // The working folder belongs to the process, so it is saved here and set back at the end.
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir((dir() / "bag").c_str()), 0);
  EXPECT_TRUE(CoreFileUtils::PathsEquivalent(TqFile(TqString("x.txt")),
                                             FileOf(dir() / "bag/x.txt"), true));
  EXPECT_TRUE(CoreFileUtils::PathsEquivalent(TqFile(TqString("../new/q")),
                                             FileOf(dir() / "new/q"), true));
  ASSERT_EQ(chdir(saved), 0);
}

TEST_F(CoreFileUtilsTest, ReplacedFilesGetTheModeTheRuleGives) {
  const fs::path kept = dir() / "kept.txt";
  testsupport::WriteFile(kept, "old");
  chmod(kept.c_str(), 0640);
  // A new file gets 0666 less the umask, so 022 gives 0644 and 002 gives 0664. An existing file
  // keeps its 0640 whatever the umask, unless private mode is asked for. That case must stay last,
  // because it changes `kept` to 0600 for good.
  struct Case {
    mode_t umask;
    TqNewFileMode mode;
    mode_t newFile;
    mode_t existing;  // the mode `kept` has afterwards
  } cases[] = {
      {022, TqNewFileMode::kUmask, 0644, 0640},
      {002, TqNewFileMode::kUmask, 0664, 0640},
      {077, TqNewFileMode::kUmask, 0600, 0640},
      {022, TqNewFileMode::kPrivate, 0600, 0600},
  };
  int n = 0;
  for (const Case& c : cases) {
    ScopedUmask mask(c.umask);
    const fs::path fresh = dir() / ("new" + std::to_string(n++));
    ASSERT_TRUE(Replace(fresh, "new", c.mode));
    EXPECT_EQ(ModeOf(fresh), c.newFile) << std::oct << c.umask;
    EXPECT_EQ(testsupport::ReadFile(fresh), "new");
    ASSERT_TRUE(Replace(kept, "rewritten", c.mode));
    EXPECT_EQ(ModeOf(kept), c.existing) << std::oct << c.umask;
    EXPECT_EQ(testsupport::ReadFile(kept), "rewritten");
  }
}

TEST_F(CoreFileUtilsTest, TheTemporaryFileIsPrivateBesideTheTargetUntilItLands) {
  // With an empty umask the temporary file's 0600 can come only from the code itself, while the
  // finished file gets the full 0666.
  ScopedUmask mask(0);
  const fs::path target = dir() / "a.txt";
  fs::path seen;
  mode_t seenMode = 0;
  ASSERT_TRUE(CoreFileUtils::ReplaceFile(FileOf(target), TqNewFileMode::kUmask, false, [&](std::FILE*) {
    // The target does not exist yet while the callback runs, so the one name found in the folder
    // is the temporary file.
    for (const std::string& name : Names()) seen = dir() / name;
    seenMode = ModeOf(seen);
    return true;
  }));
  EXPECT_EQ(seen.parent_path(), dir());
  EXPECT_TRUE(CoreFileUtils::IsTempFileBesideName(UTF8ToTqString(seen.filename().string()))) << seen;
  EXPECT_EQ(seenMode, 0600u);
  EXPECT_EQ(ModeOf(target), 0666u);
  EXPECT_EQ(Names(), std::set<std::string>{"a.txt"});
}

TEST_F(CoreFileUtilsTest, AFailedReplacementLeavesTheOldFileAndNoTemporaryFile) {
  const fs::path target = dir() / "a.txt";
  testsupport::WriteFile(target, "old");
  EXPECT_FALSE(Replace(target, "half", TqNewFileMode::kUmask, false, true));
  // An exception from the callback must reach the caller, and the temporary file must be gone all
  // the same.
  EXPECT_THROW(CoreFileUtils::ReplaceFile(FileOf(target), TqNewFileMode::kUmask, false,
                                          [](std::FILE*) -> bool { throw std::runtime_error("gone"); }),
               std::runtime_error);
  EXPECT_EQ(testsupport::ReadFile(target), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"a.txt"});

  // A folder and a missing folder: refused before anything is written.
  fs::create_directory(dir() / "folder");
  bool called = false;
  // The assignment also returns true, so the callback would report success if it were called. It
  // must not be: both targets are refused beforehand.
  const auto mark = [&](std::FILE*) { return called = true; };
  EXPECT_FALSE(CoreFileUtils::ReplaceFile(FileOf(dir() / "folder"), TqNewFileMode::kUmask, false, mark));
  EXPECT_FALSE(CoreFileUtils::ReplaceFile(FileOf(dir() / "missing/a"), TqNewFileMode::kUmask, false, mark));
  EXPECT_FALSE(called);
  EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "folder"}));
}

TEST_F(CoreFileUtilsTest, ANewVersionIsDatedAfterTheOldOne) {
  const fs::path target = dir() / "cache.xml";
  testsupport::WriteFile(target, "v0");
  // The old version dated in the future: the new one must still come later.
  TqFile file = FileOf(target);
  uint64_t future = 0;
  ASSERT_TRUE(file.GetAttribute(TqTimeAttribute::kModified, future));
  // An hour ahead of now, so the time of writing alone would date the new version before the old
  // one. Each round must go beyond the time left by the round before.
  future += 3600 * kFileTimeUnitsPerSecond;
  ASSERT_TRUE(file.SetAttribute(TqTimeAttribute::kModified, future));
  for (int i = 1; i <= 3; ++i) {
    struct timespec before = TimeOf(target);
    ASSERT_TRUE(Replace(target, "v" + std::to_string(i)));
    struct timespec after = TimeOf(target);
    // Nanoseconds decide only within the same second, and equal times fail: a reader that compares
    // dates must be able to tell the versions apart.
    EXPECT_TRUE(after.tv_sec > before.tv_sec || (after.tv_sec == before.tv_sec && after.tv_nsec > before.tv_nsec))
        << i;
  }
}

TEST_F(CoreFileUtilsTest, ALinkIsReplacedUnlessItIsToBeFollowed) {
  testsupport::WriteFile(dir() / "real.txt", "real");
  chmod((dir() / "real.txt").c_str(), 0640);
  fs::create_symlink(dir() / "real.txt", dir() / "link.txt");
  // When the link is followed, the file behind it gets the new text and keeps its mode, and the
  // link remains a link.
  ASSERT_TRUE(Replace(dir() / "link.txt", "followed", TqNewFileMode::kUmask, true));
  EXPECT_TRUE(fs::is_symlink(dir() / "link.txt"));
  EXPECT_EQ(testsupport::ReadFile(dir() / "real.txt"), "followed");
  EXPECT_EQ(ModeOf(dir() / "real.txt"), 0640u);

  // By default the link itself gives way to an ordinary file, and the file it pointed to keeps the
  // text from the step before.
  ASSERT_TRUE(Replace(dir() / "link.txt", "replaced"));
  EXPECT_FALSE(fs::is_symlink(dir() / "link.txt"));
  EXPECT_EQ(testsupport::ReadFile(dir() / "link.txt"), "replaced");
  EXPECT_EQ(testsupport::ReadFile(dir() / "real.txt"), "followed");
}

TEST_F(CoreFileUtilsTest, MoveIntoPlaceKeepsOrSetsTheMode) {
  ScopedUmask mask(002);
  testsupport::WriteFile(dir() / "existing", "old");
  // 0604 cannot result from 0666 and the umask 002, so finding it afterwards proves that the old
  // file's mode was carried over. The fresh file shows the computed one, 0664.
  chmod((dir() / "existing").c_str(), 0604);
  for (const char* name : {"existing", "fresh"}) {
    TqFile temp;
    ASSERT_TRUE(CoreFileUtils::CreateTempFileBeside(FileOf(dir() / name), temp));
    // Until MoveIntoPlace sets the final mode, the content is readable by its owner alone.
    EXPECT_EQ(ModeOf(temp.GetUTF8Path()), 0600u);
    testsupport::WriteFile(temp.GetUTF8Path(), "new");
    ASSERT_TRUE(CoreFileUtils::MoveIntoPlace(temp, FileOf(dir() / name), TqNewFileMode::kUmask));
    EXPECT_FALSE(temp.Exists());
    EXPECT_EQ(testsupport::ReadFile(dir() / name), "new");
  }
  EXPECT_EQ(ModeOf(dir() / "existing"), 0604u);
  EXPECT_EQ(ModeOf(dir() / "fresh"), 0664u);
  EXPECT_FALSE(CoreFileUtils::MoveIntoPlace(FileOf(dir() / "missing"), FileOf(dir() / "x"), TqNewFileMode::kUmask));
}

// The temporary name adds its marks to the target's name and must still fit
// in a name; shortened, it keeps whole characters.
TEST_F(CoreFileUtilsTest, NamesAsLongAsTheSystemAllowsAreReplacedToo) {
  std::string japanese;
  // This character takes 3 bytes in UTF-8, so 84 of them make 252 and "abc" brings the name to 255
  // bytes, as long as the plain one. Cutting it at an arbitrary byte could split a character.
  for (int i = 0; i < 84; ++i) japanese += "\u65e5";
  for (const std::string& name : {std::string(255, 'n'), japanese + "abc"}) {
    SCOPED_TRACE(name.size());
    const fs::path target = dir() / name;
    testsupport::WriteFile(target, "old");
    ASSERT_TRUE(Replace(target, "new"));
    EXPECT_EQ(testsupport::ReadFile(target), "new");
    EXPECT_EQ(Names(), std::set<std::string>{name});

    TqFile temp;
    ASSERT_TRUE(CoreFileUtils::CreateTempFileBeside(FileOf(target), temp));
    const fs::path beside = temp.GetUTF8Path();
    EXPECT_EQ(beside.parent_path(), dir());
    EXPECT_TRUE(fs::exists(beside));
    // A shortened name must still be recognised, or leftovers of long-named files could not be
    // told from the user's own files.
    EXPECT_TRUE(CoreFileUtils::IsTempFileBesideName(UTF8ToTqString(beside.filename().string()))) << beside;
    testsupport::WriteFile(beside, "newer");
    ASSERT_TRUE(CoreFileUtils::MoveIntoPlace(temp, FileOf(target), TqNewFileMode::kUmask));
    EXPECT_EQ(testsupport::ReadFile(target), "newer");
    // The next round expects its own name alone in the folder.
    fs::remove(target);
  }
}

TEST_F(CoreFileUtilsTest, TempNamesBesideAreRecognised) {
  // A temporary name needs a leading dot, a target name that is not empty, ".zeb-" and exactly six
  // letters or digits at the end. Five, seven or a "!" among them fail, and so does ".zeb-a1B2c3",
  // which has no target name.
  struct Case {
    const char* name;
    bool ours;
  } cases[] = {
      {".Manifest.fvjb.zeb-a1B2c3", true}, {".x.zeb-000000", true},   {"Manifest.fvjb.zeb-a1B2c3", false},
      {".Manifest.fvjb.zeb-a1B2c", false}, {".zeb-a1B2c3", false},    {".Manifest.fvjb.zeb-a1B2c!", false},
      {".Manifest.fvjb", false},           {".a.zeb-a1B2c3x", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CoreFileUtils::IsTempFileBesideName(TqString(c.name)), c.ours) << c.name;
}

TEST_F(CoreFileUtilsTest, FileKindsAreToldWithoutFollowingLinks) {
  testsupport::WriteFile(dir() / "file", "x");
  fs::create_directory(dir() / "folder");
  fs::create_symlink(dir() / "file", dir() / "link");
  // The link's target does not exist. It still counts as a link when its kind is asked for, but
  // cannot be resolved below.
  fs::create_symlink(dir() / "gone", dir() / "dangling");
  ASSERT_EQ(mkfifo((dir() / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    TqFileKind kind;
  } cases[] = {{"file", TqFileKind::kFile},     {"folder", TqFileKind::kFolder}, {"link", TqFileKind::kLink},
               {"dangling", TqFileKind::kLink}, {"fifo", TqFileKind::kSpecial},  {"missing", TqFileKind::kMissing}};
  for (const Case& c : cases) EXPECT_EQ(CoreFileUtils::GetFileKind(FileOf(dir() / c.name)), c.kind) << c.name;
  EXPECT_EQ(CoreFileUtils::GetFileKind(FileOf("/dev/null")), TqFileKind::kSpecial);
  EXPECT_EQ(CoreFileUtils::GetFileKind(TqFile()), TqFileKind::kMissing);

  TqFile real;
  ASSERT_TRUE(CoreFileUtils::ResolveLinks(FileOf(dir() / "link"), real));
  // Compared with the canonical path because the scratch folder may itself be reached through a
  // link.
  EXPECT_EQ(real.GetUTF8Path(), fs::canonical(dir() / "file").string());
  EXPECT_FALSE(CoreFileUtils::ResolveLinks(FileOf(dir() / "dangling"), real));
}

TEST_F(CoreFileUtilsTest, WritingNeverGoesThroughALinkOrIntoASpecialFile) {
  testsupport::WriteFile(dir() / "outside", "keep");
  fs::create_symlink(dir() / "outside", dir() / "link");
  // Opening a fifo for writing normally waits until somebody reads from it, so the call has to
  // refuse it without hanging.
  ASSERT_EQ(mkfifo((dir() / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir() / "folder");
  for (const char* name : {"link", "fifo", "folder"}) {
    std::FILE* out = CoreFileUtils::OpenForWritingNoFollow(FileOf(dir() / name));
    EXPECT_EQ(out, nullptr) << name;
    if (out != nullptr) std::fclose(out);
  }
  EXPECT_EQ(testsupport::ReadFile(dir() / "outside"), "keep");

  testsupport::WriteFile(dir() / "plain", "longer old text");
  std::FILE* out = CoreFileUtils::OpenForWritingNoFollow(FileOf(dir() / "plain"));
  ASSERT_NE(out, nullptr);
  std::fputs("new", out);
  std::fclose(out);
  // The shorter text alone remains, so an ordinary file is emptied on opening.
  EXPECT_EQ(testsupport::ReadFile(dir() / "plain"), "new");

  std::FILE* in = CoreFileUtils::OpenForReading(FileOf(dir() / "plain"));
  ASSERT_NE(in, nullptr);
  std::fclose(in);
  // On Linux a plain fopen can open a folder for reading and fails only at the first read, so the
  // refusal has to come from a check of its own.
  EXPECT_EQ(CoreFileUtils::OpenForReading(FileOf(dir() / "folder")), nullptr);
  EXPECT_EQ(CoreFileUtils::OpenForReading(FileOf(dir() / "missing")), nullptr);
}

TEST_F(CoreFileUtilsTest, TheDataFolderFollowsTheEnvironment) {
  TqFile folder;
  setenv("XDG_DATA_HOME", (dir() / "xdg/share//").c_str(), 1);
  // With false the folder is only named, with its trailing slashes removed. With true it is
  // created together with its missing parent, open to the owner alone.
  ASSERT_TRUE(CoreFileUtils::UserDataFolder(false, folder));
  EXPECT_EQ(folder.GetUTF8Path(), (dir() / "xdg/share").string());
  EXPECT_FALSE(fs::exists(dir() / "xdg"));
  ASSERT_TRUE(CoreFileUtils::UserDataFolder(true, folder));
  EXPECT_EQ(ModeOf(dir() / "xdg/share"), 0700u);

  const std::string savedHome = getenv("HOME");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", dir().c_str(), 1);
  // A relative XDG_DATA_HOME is ignored, so the answer falls back to .local/share under HOME. Once
  // HOME is unset too, there is no folder to give.
  ASSERT_TRUE(CoreFileUtils::UserDataFolder(false, folder));
  EXPECT_EQ(folder.GetUTF8Path(), (dir() / ".local/share").string());
  EXPECT_EQ(CoreFileUtils::UserHomeFolder().GetUTF8Path(), dir().string());
  unsetenv("HOME");
  EXPECT_FALSE(CoreFileUtils::UserDataFolder(false, folder));
  EXPECT_FALSE(CoreFileUtils::UserHomeFolder().HasPath());
  setenv("HOME", savedHome.c_str(), 1);

  EXPECT_TRUE(CoreFileUtils::MakePrivateFolder(FileOf(dir() / "private")));
  // A second call finds the folder in place and still succeeds, whereas a file of that name is an
  // error.
  EXPECT_TRUE(CoreFileUtils::MakePrivateFolder(FileOf(dir() / "private")));
  EXPECT_EQ(ModeOf(dir() / "private"), 0700u);
  testsupport::WriteFile(dir() / "file", "x");
  EXPECT_FALSE(CoreFileUtils::MakePrivateFolder(FileOf(dir() / "file")));
}

}  // namespace
}  // namespace vendra::tqs
