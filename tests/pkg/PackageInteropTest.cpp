// Archives made by Python's zipfile and by zip open, read, update and
// commit; the results still pass the tools.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pkg/PkgOpenMode.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "tests/pkg/PackageTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using pkg::zip::ZipPackageFactory;
using pkgtest::ReadEntry;
using pkgtest::WriteEntry;

class PackageInteropTest : public pkgtest::PackageTest {
 protected:
  // Opens, reads, changes and commits; then checks the tools and a reread.
  void UpdateAndCheck(const std::string& path, const std::vector<std::string>& names) {
    {
      auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
      auto listed = pkgtest::ListEntries(*package);
      for (const auto& name : names) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
      }
      EXPECT_EQ(ReadEntry(*package, "text.txt"), std::string(3000, 't'));
      EXPECT_EQ(ReadEntry(*package, "bin.dat"), pkgtest::RandomBytes(20000, 1));
      WriteEntry(*package, "text.txt", "replaced");
      package->BeginUpdate();
      WriteEntry(*package, "added/new.txt", "added in the update");
      package->CommitUpdate();
    }
    std::string out;
    EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out;
    EXPECT_EQ(pkgtest::PythonTestZip(path, &out), 0) << out;
    auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
    EXPECT_EQ(ReadEntry(*package, "text.txt"), "replaced");
    EXPECT_EQ(ReadEntry(*package, "bin.dat"), pkgtest::RandomBytes(20000, 1));
    EXPECT_EQ(ReadEntry(*package, "added/new.txt"), "added in the update");
  }

  // Writes text.txt and bin.dat (the test's random bytes) into a folder.
  std::string MakeInputs() {
    const auto in = dir() / "in";
    std::filesystem::create_directories(in);
    testsupport::WriteFile(in / "mimetype", "application/x-test");
    testsupport::WriteFile(in / "text.txt", std::string(3000, 't'));
    testsupport::WriteFile(in / "bin.dat", pkgtest::RandomBytes(20000, 1));
    return in.string();
  }
};

const char kPythonWriter[] =
    "import sys, zipfile, io, os\n"
    "class NoSeek(io.RawIOBase):\n"
    "    def __init__(s, f): s.f = f\n"
    "    def writable(s): return True\n"
    "    def seekable(s): return False\n"
    "    def write(s, b): return s.f.write(b)\n"
    "    def tell(s): raise OSError('no tell')\n"
    "path, mode, src = sys.argv[1], os.environ['MODE'], os.environ['SRC']\n"
    "f = open(path, 'wb')\n"
    "z = zipfile.ZipFile(NoSeek(f) if mode == 'stream' else f, 'w')\n"
    "z.writestr(zipfile.ZipInfo('mimetype'), 'application/x-test')\n"
    "z.write(os.path.join(src, 'text.txt'), 'text.txt', compress_type=zipfile.ZIP_DEFLATED)\n"
    "z.write(os.path.join(src, 'bin.dat'), 'bin.dat', compress_type=zipfile.ZIP_DEFLATED)\n"
    "z.writestr('dir/', '')\n"
    "z.close(); f.close()\n"
    "if mode == 'stream':\n"
    "    assert all(i.flag_bits & 8 for i in zipfile.ZipFile(path).infolist()[1:3])\n";

TEST_F(PackageInteropTest, PythonArchivesWithAndWithoutDescriptors) {
  const std::string src = MakeInputs();
  for (const char* mode : {"seek", "stream"}) {
    SCOPED_TRACE(mode);
    const std::string path = Path(std::string("py-") + mode + ".zip");
    std::string out;
    setenv("MODE", mode, 1);
    setenv("SRC", src.c_str(), 1);
    ASSERT_EQ(pkgtest::RunPython(kPythonWriter, path, &out), 0) << out;
    {
      auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
      EXPECT_EQ(package->GetConformanceError(), 0u);
    }
    UpdateAndCheck(path, {"mimetype", "text.txt", "bin.dat", "dir/"});
  }
}

TEST_F(PackageInteropTest, ZipToolArchives) {
  const std::string src = MakeInputs();
  struct Case {
    const char* label;
    const char* command;
  };
  // The second form streams to a pipe, so zip writes data descriptors.
  const Case cases[] = {
      {"file", "cd '%s' && zip -q -X -0 '%s' mimetype && zip -q -X -r '%s' text.txt bin.dat"},
      {"pipe", "cd '%s' && zip -q -X -fd - mimetype text.txt bin.dat > '%s'%s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = Path(std::string("zip-") + c.label + ".zip");
    char command[2048];
    std::snprintf(command, sizeof command, c.command, src.c_str(), path.c_str(),
                  std::string(c.label) == "file" ? path.c_str() : "");
    std::string out;
    ASSERT_EQ(testsupport::RunCommand(std::string(command) + " 2>&1", &out), 0) << out;
    UpdateAndCheck(path, {"mimetype", "text.txt", "bin.dat"});
  }
}

}  // namespace
