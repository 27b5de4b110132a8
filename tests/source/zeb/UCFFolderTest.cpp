// PackDirectory and ExtractPackage: round trips judged by outside tools,
// replacement of an existing package, and hostile packages.
#include <sys/stat.h>

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/StreamUtil.h"
#include "tests/source/zeb/UCFTestSupport.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

namespace fs = std::filesystem;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

class UCFFolderTest : public ucftest::UCFTest {
 protected:
  fs::path MakeTree() {
    const fs::path root = dir() / "tree";
    codes_ = ucftest::MakeSampleTree(root);
    return root;
  }

  bool codes_ = false;
};

TEST_F(UCFFolderTest, APackedTreePassesOutsideToolsAndUnpacksTheSame) {
  for (const char* zone : {"UTC0", "EST5EDT,M3.2.0,M11.1.0"}) {
    testsupport::ScopedTimeZone pinned(zone);
    fs::remove_all(dir() / "tree");
    const fs::path root = MakeTree();
    const fs::path package = dir() / "tree.ucf";
    ASSERT_EQ(service().PackDirectory(FileAt(root), FileAt(package), u"application/x-tree", kTrue), 0u);

    std::string out;
    EXPECT_EQ(pkgtest::UnzipTest(package, &out), 0) << out;
    EXPECT_EQ(pkgtest::PythonTestZip(package, &out), 0) << out;
    EXPECT_EQ(pkgtest::RunPython(
                  "import sys, zipfile\n"
                  "z = zipfile.ZipFile(sys.argv[1])\n"
                  "i = z.infolist()\n"
                  "assert i[0].filename == 'mimetype' and i[0].header_offset == 0\n"
                  "assert z.read('mimetype') == b'application/x-tree'\n"
                  "print(sorted(x.filename for x in i))\n"
                  "print(z.read('META-INF/pkgproperties.xml').decode().count('datetime'))\n",
                  package, &out),
              0)
        << out;
    EXPECT_EQ(out,
              "['META-INF/pkgproperties.xml', 'a.txt', 'empty', 'mimetype', 'sub/big.bin', "
              "'sub/deeper/\xC3\xA9t\xC3\xA9 \xE6\x97\xA5.txt', 'sub/mimetype']\n5\n")
        << "the top-level mimetype is the package's own";

    const fs::path target = dir() / "unpacked";
    fs::remove_all(target);
    ASSERT_EQ(service().ExtractPackage(FileAt(package), FileAt(target)), 0u);
    auto expected = ucftest::Tree(root);
    auto got = ucftest::Tree(target);
    // The package's own entries come out as plain files.
    EXPECT_EQ(got["mimetype"].bytes, "application/x-tree");
    EXPECT_EQ(got.count("META-INF/pkgproperties.xml"), 1u);
    got.erase("mimetype");
    got.erase("META-INF/pkgproperties.xml");
    expected.erase("mimetype");
    EXPECT_EQ(got, expected) << zone;
    if (codes_) {
      EXPECT_EQ(got["a.txt"].type, FourCC("TEXT"));
    }
  }
}

TEST_F(UCFFolderTest, AnExistingPackageIsKeptUnlessReplacedWhole) {
  const fs::path root = MakeTree();
  const fs::path package = dir() / "old.ucf";
  testsupport::WriteFile(package, "old bytes");
  EXPECT_EQ(service().PackDirectory(FileAt(root), FileAt(package), u"x/y", kFalse), kUCFErrorFailed);
  EXPECT_EQ(testsupport::ReadFile(package), "old bytes");

  // A pack that fails midway (a disk that stops giving bytes) leaves the old
  // file and no half-built one.
  host::GetFileStreamFaults().readLimit = 3000;
  EXPECT_EQ(service().PackDirectory(FileAt(root), FileAt(package), u"x/y", kTrue), kUCFErrorIO);
  host::GetFileStreamFaults() = {};
  EXPECT_EQ(testsupport::ReadFile(package), "old bytes");
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir())) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u) << "only old.ucf beside the tree";

  EXPECT_EQ(service().PackDirectory(FileAt(root), FileAt(package), u"x/y", kTrue), 0u);
  EXPECT_TRUE(service().IsValidPackage(FileAt(package)));
  EXPECT_EQ(service().PackDirectory(FileAt(root), FileAt(dir()), u"x/y", kTrue), kUCFErrorFailed)
      << "a folder is no package to replace";
  EXPECT_EQ(service().PackDirectory(FileAt(dir() / "none"), FileAt(dir() / "n.ucf"), u"x/y", kTrue),
            kUCFErrorFailed);
  EXPECT_FALSE(fs::exists(dir() / "n.ucf"));
}

// Names relative to the working folder, a bare file name included, pack and
// unpack as the same files named in full would.
TEST_F(UCFFolderTest, RelativeNamesPackAndUnpackInTheWorkingFolder) {
  MakeTree();
  const fs::path saved = fs::current_path();
  fs::current_path(dir());
  EXPECT_EQ(service().PackDirectory(FVFile::FromUTF8("tree"), FVFile::FromUTF8("bare.ucf"), u"x/y", kTrue), 0u);
  testsupport::WriteFile(dir() / "old.ucf", "old bytes");
  EXPECT_EQ(service().PackDirectory(FVFile::FromUTF8("tree"), FVFile::FromUTF8("old.ucf"), u"x/y", kTrue), 0u)
      << "replaced";
  EXPECT_EQ(service().ExtractPackage(FVFile::FromUTF8("bare.ucf"), FVFile::FromUTF8("out")), 0u);
  fs::current_path(saved);
  EXPECT_TRUE(service().IsValidPackage(File("old.ucf")));
  EXPECT_EQ(testsupport::ReadFile(dir() / "out" / "a.txt"), "alpha");
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir())) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u) << "the two packages and nothing half-built";
}

TEST_F(UCFFolderTest, APackLeavesOutItselfAndLinkedFoldersAndRefusesUnsafeNames) {
  const fs::path root = MakeTree();
  fs::create_directories(dir() / "outside");
  testsupport::WriteFile(dir() / "outside" / "secret", "s");
  fs::create_directory_symlink(dir() / "outside", root / "link");
  fs::create_directory_symlink(root, root / "sub" / "loop");
  const fs::path inside = root / "self.ucf";
  ASSERT_EQ(service().PackDirectory(FileAt(root), FileAt(inside), u"x/y", kTrue), 0u);
  ASSERT_EQ(service().PackDirectory(FileAt(root), FileAt(inside), u"x/y", kTrue), 0u) << "and again over itself";
  std::string out;
  EXPECT_EQ(pkgtest::RunPython("import sys, zipfile\n"
                               "n = zipfile.ZipFile(sys.argv[1]).namelist()\n"
                               "print('self.ucf' in n, any('secret' in x or 'loop' in x for x in n))\n",
                               inside, &out),
            0);
  EXPECT_EQ(out, "False False\n");

  testsupport::WriteFile(root / "back\\slash", "b");
  EXPECT_EQ(service().PackDirectory(FileAt(root), FileAt(dir() / "bs.ucf"), u"x/y", kTrue), kUCFErrorBadArgument);
  EXPECT_FALSE(fs::exists(dir() / "bs.ucf"));
}

// Packages made by Python with names that climb out, or a link in the
// target folder that leads out: nothing is written outside the target. A
// bad name the package shows fails the extract before anything is
// written; the library does not show a name that its own lookup would
// rewrite ("../x" is looked up as "x"), so such an entry is left out and
// fails the extract once the harmless entries are written.
TEST_F(UCFFolderTest, HostilePackagesWriteNothingOutsideTheTarget) {
  struct Case {
    const char* name;
    uint32_t expected;
    bool writes_the_rest;
  };
  const Case cases[] = {{"../x", kUCFErrorInvalidPackage, true},
                        {"/abs", kUCFErrorInvalidPackage, true},
                        {"a/./b", kUCFErrorInvalidPackage, true},
                        {"a//b", kUCFErrorInvalidPackage, true},
                        {"first.txt", kUCFErrorInvalidPackage, true},
                        {"second.txt", 0, true},
                        {"c:/x", kUCFErrorInvalidPackage, false},
                        {"a\\\\..\\\\x", kUCFErrorInvalidPackage, false},
                        {"a/#/../../x", kUCFErrorInvalidPackage, false},
                        {"linked/x", kUCFErrorFailed, false}};
  const fs::path arena = dir() / "arena";
  const fs::path outside = dir() / "outside";
  for (const Case& c : cases) {
    fs::remove_all(arena);
    fs::remove_all(outside);
    fs::create_directories(arena / "target");
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, arena / "target" / "linked");
    const fs::path package = dir() / "hostile.ucf";
    std::string out;
    ASSERT_EQ(pkgtest::RunPython(std::string("import sys, zipfile\n"
                                             "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                             "z.writestr(zipfile.ZipInfo('mimetype'), 'x/y')\n"
                                             "z.writestr('first.txt', 'harmless')\n"
                                             "z.writestr(zipfile.ZipInfo('") +
                                     c.name + "'), 'escaped')\nz.close()\n",
                                 package, &out),
              0)
        << out;
    EXPECT_EQ(service().ExtractPackage(FileAt(package), FileAt(arena / "target")), c.expected) << c.name;
    std::string listing;
    testsupport::RunCommand("cd " + Quote(dir()) + " && find arena outside -not -type d | sort", &listing);
    std::string written = c.writes_the_rest ? "arena/target/first.txt\narena/target/linked\narena/target/mimetype\n"
                                            : "arena/target/linked\n";
    if (c.expected == 0) written += "arena/target/second.txt\n";
    EXPECT_EQ(listing, written) << c.name;
  }
}

TEST_F(UCFFolderTest, AShortWriteFailsTheExtractAndLeavesNoCutOffFile) {
  const fs::path root = MakeTree();
  const fs::path package = dir() / "t.ucf";
  ASSERT_EQ(service().PackDirectory(FileAt(root), FileAt(package), u"x/y", kTrue), 0u);
  host::GetFileStreamFaults().writeLimit = 100000;
  EXPECT_EQ(service().ExtractPackage(FileAt(package), FileAt(dir() / "out")), kUCFErrorIO);
  host::GetFileStreamFaults() = {};
  EXPECT_FALSE(fs::exists(dir() / "out" / "sub" / "big.bin"));
  EXPECT_EQ(service().ExtractPackage(File("nothing.ucf"), FileAt(dir() / "out")), kUCFErrorFailed);
  testsupport::WriteFile(dir() / "text.ucf", "plain text");
  EXPECT_EQ(service().ExtractPackage(File("text.ucf"), FileAt(dir() / "out")), kUCFErrorInvalidPackage);
}

}  // namespace
