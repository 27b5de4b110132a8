#include "platform/tqs/CoreFileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace vendra::tqs {
namespace {

namespace fs = std::filesystem;

class CoreFileUtilsTest : public testsupport::TempDirTest {
 protected:
  static TqFile FileOf(const fs::path& path) { return TqFile(UTF8ToTqString(path.string())); }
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
    EXPECT_EQ(name.size(), 3u + 6u + 4u) << name;
    EXPECT_EQ(name.substr(0, 3), "zeb");
    EXPECT_EQ(name.substr(name.size() - 4), "temp");
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
  }
  TqFile bad;
  EXPECT_FALSE(CoreFileUtils::CreateUniqueTempFile(TqString("../x"), TqString(""), bad));
}

TEST_F(CoreFileUtilsTest, TempFilesFallBackToTmpWithoutTmpdir) {
  unsetenv("TMPDIR");
  TqFile f;
  ASSERT_TRUE(CoreFileUtils::CreateUniqueTempFile(TqString("zebtest"), TqString(".x"), f));
  EXPECT_EQ(fs::path(f.GetUTF8Path()).parent_path(), "/tmp");
  EXPECT_TRUE(f.Delete());
}

TEST_F(CoreFileUtilsTest, MoveReplacesAnExistingDestination) {
  testsupport::WriteFile(dir() / "from", "new");
  testsupport::WriteFile(dir() / "to", "old and longer");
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
  if (stat("/dev/shm", &shm) != 0 || stat(dir().c_str(), &here) != 0 ||
      shm.st_dev == here.st_dev || access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no second file system to move across";
  }
  char pattern[] = "/dev/shm/zebmove-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  fs::path source = fs::path(pattern) / "big.bin";
  std::string data(300000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  testsupport::WriteFile(source, data);
  chmod(source.c_str(), 0640);
  TqFile src = FileOf(source);
  const uint64_t stamp = 133500000000000000ULL;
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
  chmod((dir() / "bag/a/b").c_str(), 0500);  // read-only folder inside

  EXPECT_FALSE(CoreFileUtils::DeleteDirectory(FileOf(dir() / "bag"), false));
  EXPECT_TRUE(fs::exists(dir() / "bag/top.txt"));
  EXPECT_TRUE(CoreFileUtils::DeleteDirectory(FileOf(dir() / "bag"), true));
  EXPECT_FALSE(fs::exists(dir() / "bag"));
  EXPECT_EQ(testsupport::ReadFile(dir() / "outside/keep.txt"), "keep");

  fs::create_symlink(dir() / "outside", dir() / "alias");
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
  EXPECT_FALSE(CoreFileUtils::PathsEquivalent(FileOf(d + "/new"), FileOf(d + "/new"), false));

  // Relative paths are taken from the working folder.
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir((dir() / "bag").c_str()), 0);
  EXPECT_TRUE(CoreFileUtils::PathsEquivalent(TqFile(TqString("x.txt")),
                                             FileOf(dir() / "bag/x.txt"), true));
  EXPECT_TRUE(CoreFileUtils::PathsEquivalent(TqFile(TqString("../new/q")),
                                             FileOf(dir() / "new/q"), true));
  ASSERT_EQ(chdir(saved), 0);
}

}  // namespace
}  // namespace vendra::tqs
