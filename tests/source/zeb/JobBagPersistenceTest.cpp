// A host-side job bag across a restart of the host: what it writes to the
// session database and how it reopens from it, checked on disk.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "source/components/zeb/JobBag.h"
#include "source/components/zeb/ZEBConversions.h"
#include "tests/source/zeb/JobBagTestSupport.h"
#include "zeblib/JobBagCacheManager.h"

namespace {

namespace fs = std::filesystem;
using zebtest::HostJobBagTest;

// Creates job bags in the session database, restarts the host and checks what each UID gives back.
// Persistent makes and initialises a bag and returns its UID, SaveAndRestart goes through the
// saved session, and Instance fetches the bag again from that UID. UIDs and disk paths are what
// the tests carry across a restart; references to bags are dropped before it. Comparing file
// contents then shows whether reopening a bag altered its files.
class JobBagPersistenceTest : public HostJobBagTest {
 protected:
  // A job bag in the session database, initialised; null when that failed.
  static UID Persistent(int32_t flags, const fs::path& target) {
    const UID uid = host::SessionDataBase()->NewUID(kJobBagBoss);
    host::QPtr<IJobBag> jobBag = Instance(uid);
    // The local reference ends here and only the UID is passed on, so callers fetch the object
    // through Instance when they need it.
    return jobBag && jobBag->Initialize(flags, FileURI(target)) ? uid : kInvalidUID;
  }
  static host::QPtr<IJobBag> Instance(UID uid) {
    return host::QPtr<IJobBag>(static_cast<IJobBag*>(host::SessionDataBase()->Instantiate(uid, IID_IJOBBAG)));
  }
  static int32_t InitFlags(const host::QPtr<IJobBag>& jobBag) {
    // Throws for an object that is not a JobBag, as the cast is to a reference.
    return dynamic_cast<JobBag&>(*jobBag.get()).GetInitFlags();
  }
  static bool Registered(const fs::path& package) {
    zeblib::URI uri;
    return zeb::ToLib(FileURI(package), uri) &&
           zeblib::JobBagCacheManager::GetInstance()->FindOpenJobBag(uri, nullptr);
  }
};

TEST_F(JobBagPersistenceTest, AnOpenedPackageReopensWithItsFlagsAndPlace) {
  const fs::path package = MakeZipBag(dir() / "bag.zip");
  const UID uid = Persistent(kJobBagOpenPackage, package);
  ASSERT_NE(uid, kInvalidUID);
  ASSERT_TRUE(SaveAndRestart());
  host::QPtr<IJobBag> jobBag = Instance(uid);
  ASSERT_TRUE(jobBag);
  EXPECT_EQ(InitFlags(jobBag), kJobBagOpenPackage);
  URI root;
  uint32_t kind = 9;
  ASSERT_TRUE(jobBag->GetRoot(root, &kind));
  EXPECT_EQ(root, FileURI(package));
  // 1 is the kind of a root that is a package; the start value 9 shows that GetRoot really wrote
  // it.
  EXPECT_EQ(kind, 1u);
  EXPECT_EQ(AssetIds(*jobBag.get()), std::vector<std::string>{"p1"});
  EXPECT_TRUE(jobBag->IsPackaged());
}

// Reading a created job bag back must open it: creating it again would
// replace the manifest or the package with an empty one.
TEST_F(JobBagPersistenceTest, ACreatedJobBagKeepsItsAssetsAndFilesAcrossARestart) {
  // reopenedWith is an open flag in every row, never the create flag of the first column, since a
  // create flag read back would run the creation again over existing files.
  struct Case {
    int32_t flags;
    const char* target;
    bool assetAdded;
    int32_t reopenedWith;
  };
  const Case cases[] = {{kJobBagCreateWithPackage, "with/Manifest.fvjb", true, kJobBagOpenManifest},
                        {kJobBagCreateManifestOnly, "alone/Manifest.fvjb", true, kJobBagOpenPackage},
                        {kJobBagCreatePackageFile, "file/bag.ucf", false, kJobBagOpenPackage}};
  std::vector<UID> uids;
  for (const Case& c : cases) {
    const fs::path target = dir() / c.target;
    // The folder is made first, so a failing Persistent points to the bag and not to a missing
    // directory.
    fs::create_directories(target.parent_path());
    const UID uid = Persistent(c.flags, target);
    ASSERT_NE(uid, kInvalidUID) << c.flags;
    uids.push_back(uid);
    host::QPtr<IJobBag> jobBag = Instance(uid);
    // kTrue asks for the file to be copied into the bag. The two manifest rows accept that, while
    // the single package file refuses it and so comes back with no assets.
    EXPECT_EQ(jobBag->AddAssetFile(u"a1", File(OutsideFile("a.txt", "asset bytes")), kTrue, u"", nullptr) != kFalse,
              c.assetAdded)
        << c.flags << ": a single package file takes no change";
  }
  std::vector<std::string> before;
  // Read after the assets were added, so the comparison following the restart is with manifests
  // that already list a1.
  for (const Case& c : cases) before.push_back(testsupport::ReadFile(dir() / c.target));

  ASSERT_TRUE(SaveAndRestart());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    host::QPtr<IJobBag> jobBag = Instance(uids[i]);
    ASSERT_TRUE(jobBag) << c.flags;
    EXPECT_EQ(InitFlags(jobBag), c.reopenedWith) << c.flags;
    EXPECT_EQ(testsupport::ReadFile(dir() / c.target), before[i]) << c.flags << ": rewritten by the restart";
    EXPECT_EQ(AssetIds(*jobBag.get()), c.assetAdded ? std::vector<std::string>{"a1"} : std::vector<std::string>{})
        << c.flags;
  }
  EXPECT_EQ(testsupport::ReadFile(dir() / "with" / "a.txt"), "asset bytes") << "copied into its folder";
  host::QPtr<IJobBag> file = Instance(uids[2]);
  EXPECT_TRUE(file->IsPackaged()) << "read back as the package it is";
}

// Explode, restart, package back with forget and delete: the package passes
// the outside tools, the copy and its cache entry are gone, and no change
// afterwards brings the deleted folder back.
TEST_F(JobBagPersistenceTest, AnExplodedJobBagIsStillExplodedAfterARestartAndPackagesBack) {
  const fs::path package = MakeZipBag(dir() / "bag.zip");
  const fs::path local = dir() / "edit";
  const UID uid = Persistent(kJobBagOpenPackage, package);
  {
    host::QPtr<IJobBag> jobBag = Instance(uid);
    ASSERT_TRUE(jobBag->ExplodeForEdit(File(local), nullptr, nullptr, kTrue));
    // Added to the exploded copy and not to the package, so n1 and new.txt reach the package only
    // if packaging back collects them from the folder.
    ASSERT_TRUE(jobBag->AddAssetFile(u"n1", File(OutsideFile("new.txt", "added while exploded")), kTrue, u"",
                                     nullptr));
  }
  ASSERT_TRUE(SaveAndRestart());
  host::QPtr<IJobBag> jobBag = Instance(uid);
  ASSERT_TRUE(jobBag);
  EXPECT_TRUE(jobBag->IsExploded());
  // The flags have moved on from kJobBagOpenPackage: the explode has to be saved with the bag, or
  // the restart would open the old package and lose n1.
  EXPECT_EQ(InitFlags(jobBag), kJobBagOpenCachedPackage);
  EXPECT_EQ(AssetIds(*jobBag.get()), (std::vector<std::string>{"p1", "n1"}));

  IJobBag::PackageOptions options;
  options.ucf = kTrue;
  options.forgetOpenJobBag = kTrue;
  options.deleteLocalFolder = kTrue;
  options.mimeType = u"application/x-test-jobbag";
  // The target is the package the bag came from, so it is replaced by one that holds both p1 and
  // n1, and the bag then reads from it.
  ASSERT_TRUE(jobBag->Package(FileURI(package), options, nullptr));
  EXPECT_FALSE(fs::exists(local));
  EXPECT_FALSE(Registered(package));
  EXPECT_FALSE(jobBag->IsExploded());
  EXPECT_TRUE(jobBag->IsPackaged());
  EXPECT_EQ(AssetIds(*jobBag.get()), (std::vector<std::string>{"p1", "n1"})) << "it reads the new package";
  // Whether the change is accepted does not matter here, so the result is dropped; what counts is
  // that the attempt does not recreate the folder.
  static_cast<void>(jobBag->SetRole(u"after"));
  EXPECT_FALSE(fs::exists(local)) << "no change writes into the deleted folder";

  std::string out;
  // unzip tests the archive without extracting it and exits with 0 when it finds no error; the
  // quotes keep a path with spaces in one piece.
  EXPECT_EQ(testsupport::RunCommand("unzip -tqq '" + package.string() + "'", &out), 0) << out;
  // Looks at what unzip does not judge: mimetype is the first entry and holds the type set in the
  // options, and the old and the new asset are both there with their bytes.
  EXPECT_EQ(Python("import sys, zipfile\n"
                   "z = zipfile.ZipFile(sys.argv[1])\n"
                   "assert z.testzip() is None\n"
                   "assert z.infolist()[0].filename == 'mimetype'\n"
                   "assert z.read('mimetype') == b'application/x-test-jobbag'\n"
                   "assert z.read('assets/photo.txt') == b'photo bytes'\n"
                   "assert z.read('new.txt') == b'added while exploded', z.namelist()\n"
                   "m = z.read('Manifest.fvjb').decode()\n"
                   "assert 'n1' in m and 'p1' in m, m",
                   package, &out),
            0)
      << out;
}

TEST_F(JobBagPersistenceTest, AJobBagThatNoLongerOpensStaysEmptyAndKeepsItsPlace) {
  const fs::path manifest = MakeFolderBag(dir() / "bag");
  const UID uid = Persistent(kJobBagOpenManifest, manifest);
  // Deleted once the bag is set up, so the saved place is valid but leads nowhere at the first
  // restart.
  fs::remove_all(manifest.parent_path());
  ASSERT_TRUE(SaveAndRestart());
  {
    // The object exists although its manifest is gone: it has no root, but still knows the URI it
    // was initialised with.
    host::QPtr<IJobBag> jobBag = Instance(uid);
    URI root;
    EXPECT_FALSE(jobBag->GetRoot(root, nullptr));
    EXPECT_EQ(dynamic_cast<JobBag&>(*jobBag.get()).GetInitURI(), FileURI(manifest));
  }
  EXPECT_TRUE(host::AssertLog::Records().empty());
  MakeFolderBag(dir() / "bag");
  // The second restart saves the bag while it is empty, so its URI must be written out again even
  // though nothing could be opened from it.
  ASSERT_TRUE(SaveAndRestart());
  URI root;
  EXPECT_TRUE(Instance(uid)->GetRoot(root, nullptr)) << "the place was kept, and opens again";
}

}  // namespace
