// Exploding and packaging against the world: job bags that Python's zipfile
// made, and packages of ours that unzip and Python must accept.
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/zeblib/ExplodeTestSupport.h"
#include "tests/zeblib/JobBagTestSupport.h"
#include "tests/zeblib/ZipPackageTestSupport.h"
#include "zeblib/ExplodePackage.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagCacheManagerImpl.h"
#include "zeblib/JobBagPackageImpl.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/PackageUtils.h"

namespace zeblib {

using vendra::tqs::TqString;

namespace {

namespace fs = std::filesystem;
using testsupport::EntryPath;
using testsupport::FileOf;
using testsupport::FileURI;
using testsupport::ListTree;
using testsupport::ManifestText;
using testsupport::ModifiedSeconds;
using testsupport::RunCommand;
using testsupport::WriteFile;
using Tree = std::map<std::string, std::string>;

// Has Python build archives, explodes them, and has unzip and Python examine what is packaged
// again. One pair of tests reads and writes through the ZIP classes directly, using a trait and a
// cache subclass; the last goes through JobBag::Open and the cache singleton. The fixture drops
// that singleton around each test so that no state is carried over. Build must succeed before a
// package can be opened, and the edited job bag must be open before outside assets are added and
// packaged.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A job-bag package read through the ZIP form, as the UCF form will read it.
struct ZipTraits {
  // Answers true although the reader below is the plain ZIP one, so the package behaves as a UCF
  // package while its archive is read as ZIP.
  static bool IsUcf() { return true; }
  static PackageReader* CreateReader() { return CreateZipPackageReader(); }
};

// The cache with ZIP archives as its single-file packages.
class ZipCache : public JobBagCacheManagerImpl {
 public:
  using JobBagCacheManagerImpl::JobBagCacheManagerImpl;

 protected:
  // The hook through which the cache gets its writer for single-file packages; Package() does the
  // rest of its work unchanged.
  PackageWriter* CreateFilePackageWriter() override { return CreateZipPackageWriter(); }
};

// Builds an archive with Python's zipfile from (name, data, stored) lines.
const char kBuild[] = R"PY(
import io, sys, zipfile
def build(entries):
    data = io.BytesIO()
    with zipfile.ZipFile(data, 'w') as z:
        for name, body, stored in entries:
            info = zipfile.ZipInfo(name, date_time=(2021, 5, 6, 7, 8, 10))
            info.compress_type = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
            z.writestr(info, body)
    return data.getvalue()
manifest = open(sys.argv[2], 'rb').read()
nested = build([('mimetype', b'application/x-test-jobbag', True),
                ('Manifest.fvjb', b'<?xml version="1.0"?><?vfd JobBagVersion="1.0"?><JobBag/>', False),
                ('swatches.fvds', b'S' * 500, False)])
kind = sys.argv[3]
if kind == 'bag':
    entries = [('mimetype', b'application/x-test-jobbag', True), ('Manifest.fvjb', manifest, False),
               ('assets/a.png', b'PNG-A' * 100, False), ('assets/photos/b.jpg', b'JPG-B', True),
               ('resources/resources.fvrs', nested, True), ('sub/Manifest.fvjb', manifest, False),
               ('sub/x', b'x', False), ('sub/_x', b'shadow of x', False)]
else:
    entries = [(name, b'evil', False) for name in
               ['../x', 'a/../../x', '/abs', 'a\\..\\b', 'x/./y', 'ctl\x01', 'good.txt']]
open(sys.argv[1], 'wb').write(build(entries))
)PY";

// Runs in UTC, since archives keep local time.
class ExplodeWorldTest : public ziptest::ZipPackageTest {
 protected:
  void SetUp() override {
    ZipPackageTest::SetUp();
    JobBagCacheManager::DestroyInstance();  // the next one lives under this test's data folder
  }
  void TearDown() override {
    // Runs before the base class takes its setup down, the reverse of the order in SetUp, so the
    // instance goes while the test's folders are still there.
    JobBagCacheManager::DestroyInstance();
    ZipPackageTest::TearDown();
  }

  // Counts files and folders at any depth. Tests compare two counts, so what was there beforehand
  // does not matter.
  size_t TempFileCount() const { return ListTree(TmpDir()).size(); }

  // The kind "bag" gives the full job bag; any other kind gives the list of hostile names. The
  // script reads the manifest file in both cases, so it is written even when its text is empty.
  // The kind also names the archive.
  fs::path Build(const std::string& kind, const std::string& manifest) {
    fs::path script = dir() / "build.py";
    fs::path manifestFile = dir() / "manifest.in";
    fs::path archive = dir() / (kind + ".zip");
    // The script is a raw string, so its backslash escapes reach Python untouched and are decoded
    // there.
    WriteFile(script, kBuild);
    WriteFile(manifestFile, manifest);
    std::string out;
    // Error output is joined to the normal output so that a Python failure shows its traceback.
    // EXPECT is used because an ASSERT cannot return from a function that yields a path.
    EXPECT_EQ(RunCommand("python3 '" + script.string() + "' '" + archive.string() + "' '" + manifestFile.string() +
                             "' " + kind + " 2>&1",
                         &out),
              0)
        << out;
    return archive;
  }

  // Gives null when the archive does not open, so that the callers' ASSERT_TRUE stops the test
  // before the package is used.
  SmartPtr<JobBagPackageImpl> OpenZip(const fs::path& archive) {
    SmartPtr<JobBagPackageImpl> package = MakeSmart<ConcreteJobBagPackageImpl<ZipTraits>>(GetDefaultManifestPath());
    return package->Open(FileURI(archive)).IsOk() ? package : nullptr;
  }
};

TEST_F(ExplodeWorldTest, PythonJobBagExplodesAndPackagesBackWithCollectedAssets) {
  fs::path archive = Build("bag", ManifestText({{"a", "assets/a.png"}, {"b", "assets/photos/b.jpg"}}, "proof"));
  SmartPtr<JobBagPackageImpl> package = OpenZip(archive);
  ASSERT_TRUE(package);
  fs::path edit = dir() / "edit";
  ASSERT_EQ(ExplodePackage(package.Get(), FileOf(edit), nullptr, nullptr), kResultOk);

  Tree tree = ListTree(edit);
  ASSERT_EQ(tree.count("Manifest.fvjb"), 1u);
  tree.erase("Manifest.fvjb");
  // Taken out of the exact comparison because its bytes depend on Python's compression. The check
  // for "PK" below shows that the nested job bag was copied as one archive and not unpacked.
  std::string nested = tree["resources/resources.fvrs"];
  tree.erase("resources/resources.fvrs");
  // Two entries of the archive are missing on purpose: mimetype and the nested sub/Manifest.fvjb.
  EXPECT_EQ(tree, (Tree{{"assets", "<dir>"}, {"assets/a.png", Repeat("PNG-A", 100)},
                        {"assets/photos", "<dir>"}, {"assets/photos/b.jpg", "JPG-B"}, {"resources", "<dir>"},
                        {"sub", "<dir>"}, {"sub/x", "x"}, {"sub/_x", "shadow of x"}}));
  EXPECT_EQ(nested.substr(0, 2), "PK");
  // ZIP stores times in steps of two seconds; the script's 10 seconds are even, so the time comes
  // back exactly.
  const time_t entryTime = 1620284890;  // 2021-05-06 07:08:10 UTC
  for (const char* name : {"assets/a.png", "assets/photos/b.jpg", "sub/_x", "resources/resources.fvrs"}) {
    EXPECT_EQ(ModifiedSeconds(edit / name), entryTime) << name;
  }

  // Edit the exploded job bag: three outside assets that share one name.
  SmartPtr<JobBag> edited = JobBag::Open(FileURI(edit), 0);
  ASSERT_TRUE(edited);
  EXPECT_EQ(vendra::tqs::ToUTF8(edited->GetRole()), "proof");
  for (const char* folder : {"one", "two", "three"}) {
    // Each file contains the name of its folder, so once all three lie side by side in the package
    // their content still tells which is which.
    WriteFile(dir() / "outside" / folder / "a.png", folder);
    ASSERT_EQ(edited->AddAsset(TqString(folder), TqString(FileURI(dir() / "outside" / folder / "a.png").ToString()),
                               false, TqString(), nullptr),
              kResultOk);
  }

  // A cache of the test's own with its own record file, separate from the singleton.
  ZipCache cache(FileOf(dir() / "OpenJobBags.xml"));
  PackageOptions options;
  options.ucf = true;
  options.collectExternalAssets = true;
  options.mimeType = TqString("application/x-test-jobbag");
  fs::path packaged = dir() / "packaged.zip";
  ASSERT_EQ(cache.Package(edited.Get(), FileURI(packaged), options, nullptr), kResultOk);

  std::string out;
  // Makes unzip read each entry and check its CRC, quietly, so output appears only when something
  // is wrong.
  ASSERT_EQ(RunCommand("unzip -tqq '" + packaged.string() + "' 2>&1", &out), 0) << out;
  // Prints the first and last names where they stand and sorts those between, so the order is
  // checked only at the two ends: mimetype first, the manifest last.
  ASSERT_EQ(RunCommand("python3 -c \"import sys, zipfile\n"
                       "z = zipfile.ZipFile(sys.argv[1])\n"
                       "names = [i.filename for i in z.infolist()]\n"
                       "print(names[0], names[-1], ' '.join(sorted(names[1:-1])))\n"
                       "print(z.infolist()[0].compress_type, z.read('mimetype').decode())\n"
                       "for n in ('external/a.png', 'external/a2.png', 'external/a3.png'): print(z.read(n).decode())\n"
                       "m = z.read('Manifest.fvjb').decode()\n"
                       "print(all(n in m for n in ('external%2Fa.png', 'external%2Fa2.png', 'external%2Fa3.png')))\" '" +
                           packaged.string() + "' 2>&1",
                       &out),
            0)
      << out;
  // The assets named a.png are numbered in the order they were added: one keeps a.png, two becomes
  // a2.png, three a3.png. The 0 is zipfile's number for a stored entry, so mimetype is not
  // compressed.
  EXPECT_EQ(out,
            "mimetype Manifest.fvjb assets/a.png assets/photos/b.jpg external/a.png external/a2.png external/a3.png "
            "resources/resources.fvrs sub/_x sub/x\n"
            "0 application/x-test-jobbag\none\ntwo\nthree\nTrue\n");
}

TEST_F(ExplodeWorldTest, PythonTraversalCorpusWritesNothingOutside) {
  fs::path archive = Build("evil", "");
  SmartPtr<JobBagPackageImpl> package = OpenZip(archive);
  ASSERT_TRUE(package);
  fs::path box = dir() / "box";
  fs::path dest = box / "dest";
  // Gives the destination a neighbour, so the listing of box has something in it before the
  // explode.
  fs::create_directories(box / "neighbour");
  Tree before = ListTree(box);
  // The package's entry tree leaves such names out already (the walk's own
  // checks, ExplodePackageTest, stand behind it); the explode then says that
  // the folder is not whole.
  EXPECT_EQ(ExplodePackage(package.Get(), FileOf(dest), nullptr, nullptr), kResultFailed);
  Tree after = ListTree(box);
  for (const auto& [name, content] : after) {
    if (name.rfind("dest", 0) != 0) {
      EXPECT_EQ(before.count(name), 1u) << name << " was written outside";
    }
  }
  EXPECT_FALSE(fs::exists(dir() / "x"));
  // Both "../x" and "a/../../x" would resolve to this place from the destination.
  EXPECT_FALSE(fs::exists(box / "x"));
  // The entry /abs is missing as well: here it is dropped with the others, while an in-memory
  // package with /abs/ok.txt has that file placed below the destination.
  EXPECT_EQ(ListTree(dest), (Tree{{"good.txt", "evil"}})) << "no manifest after a failed explode";
}


// The main road with the UCF form: a job bag Python made, exploded for
// editing, edited, and packaged again with its outside assets collected.
TEST_F(ExplodeWorldTest, UcfJobBagRoundTripThroughTheCache) {
  fs::path ucf = Build("bag", ManifestText({{"a", "assets/a.png"}, {"b", "assets/photos/b.jpg"}}, "proof"));
  SmartPtr<JobBag> bag = JobBag::Open(FileURI(ucf), 0);
  ASSERT_TRUE(bag);
  // The singleton is made anew here, because SetUp destroyed the earlier one.
  JobBagCacheManager* cache = JobBagCacheManager::GetInstance();
  fs::path edit = dir() / "edit";
  SmartPtr<JobBag> edited;
  ASSERT_EQ(cache->ExplodeForEdit(bag.Get(), FileOf(edit), &edited, nullptr, nullptr, true), kResultOk);
  ASSERT_TRUE(edited);
  EXPECT_EQ(ModifiedSeconds(edit / "assets" / "a.png"), 1620284890);
  // Exploding for edit leaves a record under the address of the original package, not of the
  // folder. The steps below follow that record.
  EXPECT_TRUE(cache->FindOpenJobBag(FileURI(ucf), nullptr));
  for (const char* folder : {"one", "two", "three"}) {
    WriteFile(dir() / "outside" / folder / "a.png", folder);
    ASSERT_EQ(edited->AddAsset(TqString(folder), TqString(FileURI(dir() / "outside" / folder / "a.png").ToString()),
                               false, TqString(), nullptr),
              kResultOk);
  }
  // Counted after the explode and the edits, so a difference later can only come from packaging.
  size_t temps = TempFileCount();

  PackageOptions options;
  options.ucf = true;
  // This option and the next destroy things: one drops the record, the other the edit folder. They
  // are already on during the attempt that fails, which shows that neither acts before the package
  // is in place.
  options.forgetOpenJobBag = true;
  options.deleteLocalFolder = true;
  options.collectExternalAssets = true;
  options.mimeType = TqString("application/x-test-jobbag");
  // A folder where the file must go: the move fails and nothing is lost.
  fs::create_directories(dir() / "blocked.ucf" / "x");
  // A file cannot be moved onto a folder that is not empty, so the failure comes at the last step,
  // after the package has been built. The folder, the record and the count of temporary files must
  // then be as before.
  EXPECT_EQ(cache->Package(edited.Get(), FileURI(dir() / "blocked.ucf"), options, nullptr), kResultFailed);
  EXPECT_TRUE(fs::exists(edit / "assets" / "a.png"));
  EXPECT_TRUE(cache->FindOpenJobBag(FileURI(ucf), nullptr));
  EXPECT_EQ(TempFileCount(), temps);

  fs::path packaged = dir() / "packaged.ucf";
  // Uses the same job bag and options again. The names expected below still end at a3.png, so the
  // failed attempt left no collected assets behind in the job bag.
  ASSERT_EQ(cache->Package(edited.Get(), FileURI(packaged), options, nullptr), kResultOk);
  EXPECT_FALSE(fs::exists(edit));
  EXPECT_FALSE(cache->FindOpenJobBag(FileURI(ucf), nullptr));
  EXPECT_EQ(TempFileCount(), temps);
  std::string out;
  ASSERT_EQ(RunCommand("unzip -tqq '" + packaged.string() + "' 2>&1", &out), 0) << out;
  // Names under META-INF/ are left out of the listing, so the comparison covers the job bag's own
  // entries. The first entry is printed separately, since its place and its being stored matter.
  ASSERT_EQ(RunCommand("python3 -c \"import sys, zipfile\n"
                       "z = zipfile.ZipFile(sys.argv[1])\n"
                       "i = z.infolist()[0]\n"
                       "print(i.filename, i.compress_type, z.read(i).decode())\n"
                       "names = set(n for n in z.namelist() if not n.startswith('META-INF/'))\n"
                       "print(' '.join(sorted(names)))\n"
                       "for n in ('external/a.png', 'external/a2.png', 'external/a3.png'): print(z.read(n).decode())\" '" +
                           packaged.string() + "' 2>&1",
                       &out),
            0)
      << out;
  // The sorted names start with Manifest.fvjb because capitals sort before small letters; this
  // says nothing about its place in the archive.
  EXPECT_EQ(out,
            "mimetype 0 application/x-test-jobbag\n"
            "Manifest.fvjb assets/a.png assets/photos/b.jpg external/a.png external/a2.png external/a3.png mimetype "
            "resources/resources.fvrs sub/_x sub/x\n"
            "one\ntwo\nthree\n");

  SmartPtr<JobBag> reopened = JobBag::Open(FileURI(packaged), 0);
  ASSERT_TRUE(reopened);
  // Two assets came from the original manifest and three were added.
  ASSERT_EQ(reopened->GetAssetCount(), 5u);
  TqString asset;
  // Index 4 is the asset added last, so it must point at the third collected file.
  ASSERT_TRUE(reopened->GetAsset(4, nullptr, &asset, nullptr));
  EXPECT_EQ(vendra::tqs::ToUTF8(asset), "external/a3.png");
}

}  // namespace
}  // namespace zeblib
