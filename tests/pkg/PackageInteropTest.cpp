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

// Packs known inputs with tools outside the package library and checks that the library can read
// and update the result; the last test goes the other way and has unzip extract what the library
// wrote. MakeInputs writes the source files, a test packs them, and UpdateAndCheck runs the
// library over the archive and hands it back to the tools. Both helpers spell out the same
// contents, 3000 t's and RandomBytes(20000, 1), so these must change together.
class PackageInteropTest : public pkgtest::PackageTest {
 protected:
  // Opens, reads, changes and commits; then checks the tools and a reread.
  void UpdateAndCheck(const std::string& path, const std::vector<std::string>& names) {
    {
      // The inner scope ends this package's life before the tools and the second open look at the
      // file, so they judge what is on disk.
      auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
      auto listed = pkgtest::ListEntries(*package);
      for (const auto& name : names) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
      }
      EXPECT_EQ(ReadEntry(*package, "text.txt"), std::string(3000, 't'));
      EXPECT_EQ(ReadEntry(*package, "bin.dat"), pkgtest::RandomBytes(20000, 1));
      // This replacement comes before BeginUpdate and the new entry after it; the one CommitUpdate
      // has to bring both into the archive.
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
    // bin.dat is not rewritten, so it shows that an untouched entry keeps its bytes through the
    // commit.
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

// MODE picks the target. For "stream" the NoSeek wrapper raises OSError from tell, which makes
// zipfile treat the file as unseekable and put sizes and CRC in data descriptors after the data.
// The closing assertion checks flag bit 8 on entries 1 and 2, text.txt and bin.dat, so the test
// can't pass on an archive without descriptors.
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
    // The script takes its settings from the environment, and the last argument, 1, lets the
    // second pass overwrite "seek" with "stream".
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
  // Each command is a printf format that takes three strings: the input folder, the archive path,
  // and a last one that only the first form needs.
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
    // The "file" form names the archive twice, once for each zip call: the first stores mimetype
    // with -0, the second adds the rest. The "pipe" form names it once, so its last %s gets an
    // empty string.
    std::snprintf(command, sizeof command, c.command, src.c_str(), path.c_str(),
                  std::string(c.label) == "file" ? path.c_str() : "");
    std::string out;
    ASSERT_EQ(testsupport::RunCommand(std::string(command) + " 2>&1", &out), 0) << out;
    UpdateAndCheck(path, {"mimetype", "text.txt", "bin.dat"});
  }
}

// Info-ZIP's unzip keeps UTF-8 names as they are and gives the files the
// mode of the user's umask, as for an archive made by zip itself; a host byte
// of 0 (MS-DOS) would have it convert the names through a DOS code page and
// make every file private.
TEST_F(PackageInteropTest, UnzipExtractsNonAsciiNamesWithTheUmasksMode) {
  const std::vector<std::string> names = {"caf\xC3\xA9/r\xC3\xA9sum\xC3\xA9.txt",
                                          "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E/"
                                          "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt"};
  const std::string path = Path("names.ucf");
  {
    auto package = factory().CreatePackage(path, "application/x-test", true);
    for (const auto& name : names) WriteEntry(*package, name, "bytes of " + name);
    package->CommitUpdate();
  }
  std::string log;
  EXPECT_EQ(pkgtest::RunPython("import sys, zipfile\n"
                               "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                               "    assert (i.create_system, i.create_version, i.external_attr) == (10, 20, 0), i\n",
                               path, &log),
            0)
      << log;
  // unzip creates files with 0666 less the umask bits: 022 gives 0644 and 002 gives 0664. Two
  // masks show that the mode follows the umask and is not a fixed one.
  const struct {
    const char* umask;
    std::filesystem::perms mode;
  } cases[] = {{"022", static_cast<std::filesystem::perms>(0644)},
               {"002", static_cast<std::filesystem::perms>(0664)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    // A folder for each umask keeps the second unzip from meeting the files of the first.
    const auto out = dir() / (std::string("out-") + c.umask);
    ASSERT_EQ(testsupport::RunCommand("umask " + std::string(c.umask) + " && unzip -q '" + path + "' -d '" +
                                          out.string() + "' 2>&1",
                                      &log),
              0)
        << log;
    for (const auto& name : names) {
      EXPECT_EQ(testsupport::ReadFile(out / name), "bytes of " + name);
      EXPECT_EQ(std::filesystem::status(out / name).permissions(), c.mode) << name;
    }
  }
}

}  // namespace
