/*
 * Runs the directory walker over a small tree on disk and compares the files it gives, as paths
 * relative to the tree, with exact lists. A walk starts with AddPath, then First with an optional
 * test that decides which subfolders are entered, then Next until it returns false; only after
 * that is HadErrors read. Sorting, links, special files and a folder that vanishes halfway are
 * checked this way.
 */
#include "platform/host/DirectoryUtility.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class DirectoryUtilityTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    root_ = dir() / "tree";
    fs::create_directories(root_ / "b" / "deep");
    fs::create_directories(root_ / "empty");
    testsupport::WriteFile(root_ / "c.txt", "c");
    testsupport::WriteFile(root_ / "a.txt", "a");
    testsupport::WriteFile(root_ / "b" / "x", "x");
    testsupport::WriteFile(root_ / "b" / "deep" / "y", "y");
    // On a POSIX system a backslash is an ordinary character in a name, so this is one file and
    // not n inside b.
    testsupport::WriteFile(root_ / "b\\n", "backslash");
    testsupport::WriteFile(root_ / "\xC3\xA9t\xC3\xA9", "summer");
  }

  // The walk's files, relative to the tree.
  std::vector<std::string> Walk(WDirectoryUtility::DescendTest descend = {},
                                bool* errors = nullptr) {
    WDirectoryUtility walker;
    walker.AddPath(FVFile::FromUTF8(root_.string()));
    std::vector<std::string> names;
    FVFile file;
    for (bool more = walker.First(file, std::move(descend)); more; more = walker.Next(file)) {
      names.push_back(fs::path(file.GetPathUTF8()).lexically_relative(root_).string());
    }
    if (errors) *errors = walker.HadErrors();
    return names;
  }

  fs::path root_;
};

TEST_F(DirectoryUtilityTest, GivesEveryFileInByteOrderDepthFirst) {
  // Starts as true, so that the check below proves the walk itself reported no error.
  bool errors = true;
  // Names compare as unsigned bytes: 0xC3 comes after c, while as a signed char it would be
  // negative and come first.
  EXPECT_EQ(Walk({}, &errors), (std::vector<std::string>{"a.txt", "b/deep/y", "b/x", "b\\n", "c.txt",
                                                        "\xC3\xA9t\xC3\xA9"}));
  EXPECT_FALSE(errors);
}

TEST_F(DirectoryUtilityTest, TheDescendTestChoosesSubfolders) {
  std::vector<std::string> asked;
  const auto names = Walk([&](const FVFile& folder) {
    asked.push_back(fs::path(folder.GetPathUTF8()).filename().string());
    return asked.back() != "deep";
  });
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b/x", "b\\n", "c.txt", "\xC3\xA9t\xC3\xA9"}));
  EXPECT_EQ(asked, (std::vector<std::string>{"b", "deep", "empty"}));
}

TEST_F(DirectoryUtilityTest, LinksToFoldersAreNotEnteredAndOnlyRegularFilesCome) {
  fs::create_directories(dir() / "outside");
  testsupport::WriteFile(dir() / "outside" / "secret", "s");
  fs::create_directory_symlink(dir() / "outside", root_ / "b" / "out");
  // If it were entered, this link would lead back to the root and the walk would go round again.
  fs::create_directory_symlink(root_, root_ / "b" / "loop");
  fs::create_symlink(root_ / "a.txt", root_ / "d-link");
  fs::create_symlink(root_ / "missing", root_ / "e-dangling");
  ASSERT_EQ(::mkfifo((root_ / "f-fifo").c_str(), 0600), 0);
  EXPECT_EQ(Walk(), (std::vector<std::string>{"a.txt", "b/deep/y", "b/x", "b\\n", "c.txt",
                                              "d-link", "\xC3\xA9t\xC3\xA9"}));
}

// A folder that vanishes between its listing and its walk stands in for
// one that cannot be listed, which root could still list.
TEST_F(DirectoryUtilityTest, FoldersThatCannotBeListedAndMissingRootsArePassedOverAndTold) {
  bool errors = false;
  const auto names = Walk(
      [](const FVFile& folder) {
        // The root has been listed by now, so b is known but gone when the walk tries to enter it.
        if (fs::path(folder.GetPathUTF8()).filename() == "b") fs::remove_all(folder.GetPathUTF8());
        return true;
      },
      &errors);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b\\n", "c.txt", "\xC3\xA9t\xC3\xA9"}));
  EXPECT_TRUE(errors);

  WDirectoryUtility walker;
  walker.AddPath(FVFile::FromUTF8((dir() / "nowhere").string()));
  walker.AddPath(FVFile::FromUTF8((root_ / "a.txt").string()));
  FVFile file;
  // Neither root yields a file: one does not exist and the other is a file, not a folder.
  EXPECT_FALSE(walker.First(file));
  EXPECT_TRUE(walker.HadErrors());
}

}  // namespace
