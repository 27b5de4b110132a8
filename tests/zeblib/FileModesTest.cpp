// The permissions of the files the library makes for the user: what a new
// file gets under the user's umask, as cp and zip give it, and a replaced
// file's own; only the per-user cache stays private.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/zeblib/ExplodeTestSupport.h"
#include "tests/zeblib/JobBagTestSupport.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagCacheManager.h"
#include "zeblib/JobBagExporter.h"

namespace zeblib {
namespace {

namespace fs = std::filesystem;
using testsupport::FileOf;
using vendra::tqs::TqString;
using testsupport::FileURI;
using testsupport::ManifestText;
using testsupport::WriteFile;
using vendra::tqs::TqString;

// symlink_status reads the entry itself, so a link standing where a file belongs would not pass on
// the mode of its target.
fs::perms Mode(const fs::path& path) { return fs::symlink_status(path).permissions(); }
fs::perms Perms(unsigned mode) { return static_cast<fs::perms>(mode); }

class FileModesTest : public testsupport::TempDirTest {
 protected:
  // The instance is a process-wide singleton, so one left by an earlier test would still be tied
  // to that test's folder.
  void SetUp() override {
    TempDirTest::SetUp();
    JobBagCacheManager::DestroyInstance();  // the next one lives under this test's data folder
  }
  // The instance goes first, while the folder it works in still exists.
  void TearDown() override {
    JobBagCacheManager::DestroyInstance();
    TempDirTest::TearDown();
  }
};

TEST_F(FileModesTest, NewFilesGetTheUmasksModeAndReplacedOnesKeepTheirs) {
  // A new file asks for 0666 and the umask clears bits from it: 0666 with 022 gives 0644, with 002
  // gives 0664, with 077 gives 0600.
  const struct {
    mode_t umask;
    unsigned mode;
  } cases[] = {{022, 0644}, {002, 0664}, {077, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // The folder name is the mode in decimal, so 0644 works under "420"; each case gets a folder
    // of its own.
    const fs::path base = dir() / std::to_string(c.mode);
    WriteFile(base / "bag" / "Manifest.fvjb", ManifestText({{"a", "a.txt"}}));
    WriteFile(base / "bag" / "a.txt", "a");
    WriteFile(base / "kept.ucf", "replaced");
    // None of the three umasks yields 0604 for a new file, so finding it afterwards proves that
    // the old mode was kept and not made afresh.
    fs::permissions(base / "kept.ucf", Perms(0604));
    WriteFile(base / "edit" / "a.txt", "replaced");
    fs::permissions(base / "edit" / "a.txt", Perms(0604));
    // The umask belongs to the whole process. It changes only after the inputs are written, so it
    // shapes just what the library creates.
    const mode_t saved = umask(c.umask);

    SmartPtr<JobBag> bag = JobBag::Open(FileURI(base / "bag"), 0);
    ASSERT_TRUE(bag);
    PackageOptions ucf;
    ucf.ucf = true;
    JobBagCacheManager* cache = JobBagCacheManager::GetInstance();
    EXPECT_EQ(cache->Package(bag.Get(), FileURI(base / "new.ucf"), ucf, nullptr), kResultOk);
    EXPECT_EQ(cache->Package(bag.Get(), FileURI(base / "kept.ucf"), ucf, nullptr), kResultOk);
    EXPECT_EQ(cache->Package(bag.Get(), FileURI(base / "folder"), PackageOptions{}, nullptr), kResultOk);
    SmartPtr<JobBag> packaged = JobBag::Open(FileURI(base / "new.ucf"), 0);
    ASSERT_TRUE(packaged);
    // With no conflict resolver the existing a.txt is overwritten, while the manifest is new to
    // this folder. The final true registers the copy, which brings the cache file checked below
    // into being.
    EXPECT_EQ(cache->ExplodeForEdit(packaged.Get(), FileOf(base / "edit"), nullptr, nullptr, nullptr, true),
              kResultOk);
    SmartPtr<JobBagExporter> exporter = JobBagExporter::Create();
    SmartPtr<OutputStream> stream;
    ASSERT_EQ(exporter->Begin(FileURI(base / "export.zip"), ExportOptions{true, TqString()}), kResultOk);
    ASSERT_EQ(exporter->AddFile("x", testsupport::EntryPath("x.txt"), TqString(), true, true, stream), kResultOk);
    stream.Reset();
    EXPECT_EQ(exporter->End(true), kResultOk);
    umask(saved);

    for (const char* made : {"new.ucf", "folder/a.txt", "folder/Manifest.fvjb", "edit/Manifest.fvjb", "export.zip"}) {
      EXPECT_EQ(Mode(base / made), Perms(c.mode)) << made;
    }
    EXPECT_EQ(Mode(base / "kept.ucf"), Perms(0604));
    EXPECT_EQ(Mode(base / "edit" / "a.txt"), Perms(0604)) << "exploded over a file of the user's";
    // The search spares the test from knowing where under the data folder the cache lives; a path
    // still empty means no cache file was written.
    fs::path cache_file;
    for (const auto& entry : fs::recursive_directory_iterator(DataHome())) {
      if (entry.path().filename() == "OpenJobBags.xml") cache_file = entry.path();
    }
    ASSERT_FALSE(cache_file.empty());
    // Under umask 022 plain creation would give 0644 for the file and 0755 for its folder, so 0600
    // and 0700 must be asked for explicitly.
    EXPECT_EQ(Mode(cache_file), Perms(0600));
    EXPECT_EQ(Mode(cache_file.parent_path()), Perms(0700));
  }
}

}  // namespace
}  // namespace zeblib
