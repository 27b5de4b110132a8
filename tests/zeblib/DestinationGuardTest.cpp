/*
 * Checks which paths DestinationGuard admits for extraction, judged by where they lead on the disk
 * and not by their text. The fixture builds a destination "top" beside a folder "outside", with
 * links that stay within the first or lead to the second. A test makes a guard, calls Resolve
 * once, and then asks about folders and files.
 */
#include "zeblib/ExplodeTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/tqs/TqString.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using zeblib::DestinationGuard;

vendra::tqs::TqFile At(const fs::path& path) {
  return vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(path.string()));
}

class DestinationGuardTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    top_ = dir() / "top";
    fs::create_directories(top_ / "a" / "b");
    fs::create_directories(top_ / "other");
    fs::create_directories(dir() / "outside");
    testsupport::WriteFile(top_ / "a" / "file", "x");
    testsupport::WriteFile(dir() / "outside" / "secret", "x");
    // "in" leads to another folder beneath top and so stays admitted, while "out" and the file
    // link "link" leave it.
    fs::create_directory_symlink(top_ / "other", top_ / "a" / "b" / "in");
    fs::create_directory_symlink(dir() / "outside", top_ / "a" / "b" / "out");
    fs::create_symlink(dir() / "outside" / "secret", top_ / "a" / "link");
  }
  fs::path top_;
};

// Links deep below the destination decide as links at its top do.
TEST_F(DestinationGuardTest, AdmitsWhatStaysInsideOnTheDisk) {
  DestinationGuard guard(At(top_));
  guard.Resolve();
  ASSERT_TRUE(guard.IsResolved());
  const struct {
    fs::path path;
    bool folder;
    bool admitted;
  } cases[] = {
      {top_, true, true},
      {top_ / "a" / "b", true, true},
      {top_ / "a" / "new" / "deeper", true, true},
      {top_ / "a" / "b" / "in" / "x", true, true},
      {top_ / "a" / "b" / "out", true, false},
      {top_ / "a" / "b" / "out" / "new", true, false},
      {top_ / "a" / "file" / "x", true, true},  // cannot be made, but leads nowhere
      {top_ / ".." / "outside", true, false},
      {dir() / "outside", true, false},
      {top_ / "a" / "new.txt", false, true},
      {top_ / "a" / "file", false, true},
      {top_ / "a" / "link", false, false},
      {top_ / "a" / "b" / "in" / "f.txt", false, true},
      {top_ / "a" / "b" / "out" / "secret", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    // Folders and files go through separate calls, and the flag in each case picks the one to ask.
    EXPECT_EQ(c.folder ? guard.AdmitsFolder(At(c.path)) : guard.AdmitsFile(At(c.path)), c.admitted);
  }
}

// The destination resolved once may not turn into a link somewhere else.
TEST_F(DestinationGuardTest, RefusesADestinationSwappedAfterResolving) {
  DestinationGuard guard(At(top_));
  guard.Resolve();
  EXPECT_TRUE(guard.AdmitsFile(At(top_ / "a" / "new.txt")));
  // The guard resolved top while it was a real folder. Now that folder is called "moved" and top
  // is a link to "outside", so even top itself, admitted before, must be refused.
  fs::rename(top_, dir() / "moved");
  fs::create_directory_symlink(dir() / "outside", top_);
  EXPECT_FALSE(guard.AdmitsFile(At(top_ / "new.txt")));
  EXPECT_FALSE(guard.AdmitsFolder(At(top_)));

  // A destination that does not exist stays unresolved after Resolve, and a path beneath it is
  // refused.
  DestinationGuard missing(At(dir() / "none"));
  missing.Resolve();
  EXPECT_FALSE(missing.IsResolved());
  EXPECT_FALSE(missing.AdmitsFolder(At(dir() / "none" / "x")));
}

}  // namespace
