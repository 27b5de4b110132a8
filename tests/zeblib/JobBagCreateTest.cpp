// A job bag that cannot be created leaves nothing where it was to be, and
// what was there before as it was.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/zeblib/ExplodeTestSupport.h"
#include "zeblib/JobBag.h"
#include "zeblib/URI.h"

namespace zeblib {
namespace {

namespace fs = std::filesystem;

// Runs `create` with writes limited to `bytes` per file, as on a full disk.
template <class Create>
SmartPtr<JobBag> WithFileSizeLimit(rlim_t bytes, Create create) {
  struct rlimit saved;
  EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  sighandler_t savedHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = bytes;
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  SmartPtr<JobBag> made = create();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedHandler);
  return made;
}

// Creates cut short by a file-size limit, at each place a create writes.
struct CutCase {
  const char* name;
  const char* file;
  uint32_t flags;
  rlim_t limit;
};
const CutCase kCutCases[] = {
    {"package cut in its mimetype entry", "bag.ucf", kCreateUcf, 20},
    {"package cut in its manifest", "bag2.ucf", kCreateUcf, 90},
    {"manifest file cut short", "Manifest.fvjb", kCreateNoPackage, 20},
};

class JobBagCreateTest : public testsupport::TempDirTest {};

TEST_F(JobBagCreateTest, FailedCreateLeavesNoCutOffFile) {
  for (const CutCase& c : kCutCases) {
    SCOPED_TRACE(c.name);
    fs::path target = dir() / c.file;
    URI uri;
    ASSERT_TRUE(URI::FromFile(vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(target.string())), uri));
    SmartPtr<JobBag> made = WithFileSizeLimit(c.limit, [&] { return JobBag::Create(uri, c.flags); });
    EXPECT_FALSE(made);
    EXPECT_FALSE(fs::exists(target));
    // With room, the same call succeeds.
    EXPECT_TRUE(JobBag::Create(uri, c.flags));
    EXPECT_TRUE(fs::exists(target));
  }
}

TEST_F(JobBagCreateTest, FailedCreateLeavesTheFileItWouldReplace) {
  const std::string old(500, 'o');
  for (const CutCase& c : kCutCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir() / c.file;
    const fs::path target = folder / c.file;
    testsupport::WriteFile(target, old);
    URI uri;
    ASSERT_TRUE(URI::FromFile(vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(target.string())), uri));
    EXPECT_FALSE(WithFileSizeLimit(c.limit, [&] { return JobBag::Create(uri, c.flags); }));
    EXPECT_EQ(testsupport::ListTree(folder), (std::map<std::string, std::string>{{c.file, old}}));
    // With room, the same call replaces it.
    EXPECT_TRUE(JobBag::Create(uri, c.flags));
    EXPECT_EQ(testsupport::ListTree(folder).size(), 1u);
    EXPECT_NE(testsupport::ReadFile(target), old);
  }
}

}  // namespace
}  // namespace zeblib
