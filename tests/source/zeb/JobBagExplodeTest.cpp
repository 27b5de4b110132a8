// Exploding and packaging a host-side job bag, with the host's resolvers.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "source/components/zeb/JobBagResolverGlue.h"
#include "source/components/zeb/ZEBConversions.h"
#include "tests/source/zeb/JobBagTestSupport.h"
#include "zeblib/JobBagCacheManager.h"

namespace {

namespace fs = std::filesystem;
using zebtest::HostJobBagTest;

// Explodes job bags into folders and packages them again, with resolvers that give scripted
// answers. A test opens a bag, passes a resolver to ExplodeForEdit or Package, and then checks the
// files on disk, the bag's root and the cache manager's registration. The resolvers also check the
// arguments they are called with, so a wrong call fails inside the resolver and not in the test
// body. Table rows work in folders of their own, which keeps one answer's files out of the next
// row's checks.
constexpr char kPhoto[] = "photo bytes";

class JobBagExplodeTest : public HostJobBagTest {
 protected:
  // A URI that cannot be converted also gives false, so a false result alone does not prove that
  // the cache manager was asked.
  static bool Registered(const fs::path& package) {
    zeblib::URI uri;
    return zeb::ToLib(FileURI(package), uri) &&
           zeblib::JobBagCacheManager::GetInstance()->FindOpenJobBag(uri, nullptr);
  }
};

// Answers `answer` for the asset's entry and keeps everything else.
class LocationResolver final : public IJobBag::ExplodeLocationResolver {
 public:
  LocationResolver(int32_t answer, FVFile chosen) : answer_(answer), chosen_(std::move(chosen)) {}
  int32_t ResolveLocation(const WideString& id, const FVPath& entry, const FVFile&, FVFile& out) override {
    // Entries other than the photo get 0, the answer that leaves them in their usual place under
    // the target folder.
    if (!(entry == FVPath(WideString(u"assets/photo.txt")))) return 0;
    EXPECT_EQ(id, WideString(u"p1"));
    EXPECT_TRUE(out.IsEmpty());
    // Filled in for every answer, so the rows also show that the chosen file counts for answer 1
    // alone: 0, 2 and 7 must leave elsewhere/p.txt absent.
    out = chosen_;
    return answer_;
  }

 private:
  int32_t answer_;
  FVFile chosen_;
};

class ConflictResolver final : public IJobBag::ExplodeConflictResolver {
 public:
  ConflictResolver(int32_t answer, FVFile chosen) : answer_(answer), chosen_(std::move(chosen)) {}
  int32_t ResolveConflict(const WideString&, const FVPath& entry, uint64_t entryTime, const FVFile& existing,
                          uint64_t existingTime, FVFile& out) override {
    // Only the photo exists beforehand, so a call for another entry would mean that a conflict was
    // seen where there is none.
    EXPECT_EQ(entry, FVPath(WideString(u"assets/photo.txt")));
    EXPECT_NE(entryTime, 0u);
    EXPECT_NE(existingTime, 0u);
    EXPECT_TRUE(existing.Exists());
    out = chosen_;
    return answer_;
  }

 private:
  int32_t answer_;
  FVFile chosen_;
};

TEST_F(JobBagExplodeTest, LocationAnswersPlaceOrSkipTheEntry) {
  struct Case {
    int32_t answer;
    const char* lands;  // relative to the row's folder, or "" when skipped
  };
  // 7 stands for an answer outside the known ones and is treated like 0, so the entry lands in its
  // usual place.
  const Case cases[] = {{0, "edit/assets/photo.txt"}, {1, "elsewhere/p.txt"}, {2, ""}, {7, "edit/assets/photo.txt"}};
  for (const Case& c : cases) {
    const fs::path row = dir() / ("answer" + std::to_string(c.answer));
    host::QPtr<IJobBag> jobBag = Opened(kJobBagOpenPackage, MakeZipBag(row / "bag.zip"));
    LocationResolver resolver(c.answer, File(row / "elsewhere" / "p.txt"));
    ASSERT_TRUE(jobBag->ExplodeForEdit(File(row / "edit"), &resolver, nullptr, kTrue)) << c.answer;
    EXPECT_TRUE(jobBag->IsExploded());
    EXPECT_TRUE(fs::exists(row / "edit" / "Manifest.fvjb"));
    // Holds for 0 and 7. For 1 the path starts with elsewhere/, and for 2 it is empty, so in both
    // rows the photo must be missing from the edit folder.
    EXPECT_EQ(fs::exists(row / "edit" / "assets" / "photo.txt"), std::string(c.lands).starts_with("edit/"))
        << c.answer;
    EXPECT_EQ(fs::exists(row / "elsewhere" / "p.txt"), c.answer == 1) << c.answer;
    if (*c.lands) {
      EXPECT_EQ(testsupport::ReadFile(row / c.lands), kPhoto) << c.answer;
    }
  }
}

TEST_F(JobBagExplodeTest, ConflictAnswersOverwriteKeepStopOrRedirect) {
  struct Case {
    int32_t answer;
    bool exploded;
    const char* target;  // what the existing file holds afterwards
    bool chosenWritten;
  };
  // 0 overwrites, 1 keeps the old file, 2 stops the explode and 3 writes to the chosen file
  // instead. The unknown answer 5 counts as a stop, unlike an unknown location answer, so existing
  // content is not lost to it.
  const Case cases[] = {{0, true, kPhoto, false},
                        {1, true, "old", false},
                        {2, false, "old", false},
                        {3, true, "old", true},
                        {5, false, "old", false}};
  for (const Case& c : cases) {
    const fs::path row = dir() / ("answer" + std::to_string(c.answer));
    const fs::path package = MakeZipBag(row / "bag.zip");
    host::QPtr<IJobBag> jobBag = Opened(kJobBagOpenPackage, package);
    // This file has to be there before the explode, since it is what makes the photo's entry a
    // conflict.
    testsupport::WriteFile(row / "edit" / "assets" / "photo.txt", "old");
    ConflictResolver resolver(c.answer, File(row / "edit" / "chosen.txt"));
    // Keeps the old access alive past the explode, so that it can be compared and its references
    // counted; a count of 1 then means this variable is the last holder.
    ZEBSmartPtr<zeb::PackageAccess> before = jobBag->GetPackageAccess();
    URI rootBefore;
    ASSERT_TRUE(jobBag->GetRoot(rootBefore, nullptr));

    EXPECT_EQ(jobBag->ExplodeForEdit(File(row / "edit"), nullptr, &resolver, kTrue) != kFalse, c.exploded)
        << c.answer;
    EXPECT_EQ(testsupport::ReadFile(row / "edit" / "assets" / "photo.txt"), c.target) << c.answer;
    EXPECT_EQ(fs::exists(row / "edit" / "chosen.txt"), c.chosenWritten) << c.answer;
    EXPECT_EQ(Registered(package), c.exploded) << c.answer;
    EXPECT_EQ(jobBag->IsExploded() != kFalse, c.exploded) << c.answer;
    if (c.exploded) {
      EXPECT_NE(jobBag->GetPackageAccess(), before) << "a new access over the copy";
      EXPECT_EQ(before->RefCount(), 1) << "the old access was let go";
    } else {
      EXPECT_EQ(jobBag->GetPackageAccess(), before) << "a stopped explode changes nothing";
      URI root;
      ASSERT_TRUE(jobBag->GetRoot(root, nullptr));
      EXPECT_EQ(root, rootBefore);
    }
  }
}

TEST_F(JobBagExplodeTest, AnUnregisteredCopyIsAJobBagOfItsOwn) {
  const fs::path package = MakeZipBag(dir() / "bag.zip");
  host::QPtr<IJobBag> jobBag = Opened(kJobBagOpenPackage, package);
  ASSERT_TRUE(jobBag->ExplodeForEdit(File(dir() / "copy"), nullptr, nullptr, kFalse));
  EXPECT_FALSE(Registered(package));
  EXPECT_FALSE(jobBag->IsExploded());
  URI root;
  // Starts at a value that is not expected, so the 0 checked below must have been written by
  // GetRoot.
  uint32_t kind = 9;
  ASSERT_TRUE(jobBag->GetRoot(root, &kind));
  EXPECT_EQ(root, FileURI(dir() / "copy" / "Manifest.fvjb"));
  EXPECT_EQ(kind, 0u);
  // The bag now works on the copy, so the new role must reach the copy's manifest on disk, while
  // the package, opened afresh, still has an empty role.
  ASSERT_TRUE(jobBag->SetRole(u"edited"));
  EXPECT_EQ(Opened(kJobBagOpenManifest, dir() / "copy" / "Manifest.fvjb")->GetRole(), WideString(u"edited"));
  EXPECT_EQ(Opened(kJobBagOpenPackage, package)->GetRole(), WideString()) << "the package is as it was";
}

TEST_F(JobBagExplodeTest, AJobBagWithoutAPackageHasNothingToExplode) {
  const fs::path manifest = dir() / "alone" / "Manifest.fvjb";
  fs::create_directories(manifest.parent_path());
  host::QPtr<IJobBag> jobBag = Opened(kJobBagCreateManifestOnly, manifest);
  EXPECT_FALSE(jobBag->ExplodeForEdit(File(dir() / "edit"), nullptr, nullptr, kTrue));
  URI root;
  EXPECT_TRUE(jobBag->GetRoot(root, nullptr)) << "the job bag it had is kept";
  EXPECT_EQ(root, FileURI(manifest));
}

class PackageResolver final : public IJobBag::PackageLocationResolver {
 public:
  bool16 ResolveLocation(int32_t status, const WideString& id, const URI& asset, const FVPath& proposed,
                         FVPath& out) override {
    statuses.push_back(status);
    EXPECT_EQ(id, WideString(u"x1"));
    EXPECT_TRUE(asset.GetURI().ends_with("/outside/far.txt")) << asset.GetURI();
    EXPECT_EQ(proposed, FVPath(WideString(u"external/far.txt")));
    static const char16_t* const kAnswers[] = {u"", u"Manifest.fvjb", u"external/good.txt"};
    // The list already holds the current call, hence size minus one: the first call gets the empty
    // path, the second the manifest's own name, and the third and later ones the good path.
    out = FVPath(WideString(kAnswers[std::min<size_t>(statuses.size() - 1, 2)]));
    return kTrue;
  }
  std::vector<int32_t> statuses;
};

TEST_F(JobBagExplodeTest, ThePackageResolverIsAskedAgainUntilItGivesAUsablePath) {
  const fs::path manifest = MakeFolderBag(dir() / "bag");
  host::QPtr<IJobBag> jobBag = Opened(kJobBagOpenManifest, manifest);
  // kFalse leaves the file where it is, outside the bag's folder, so collectExternalAssets has
  // something to bring in and the resolver something to place.
  ASSERT_TRUE(jobBag->AddAssetFile(u"x1", File(OutsideFile("far.txt", "far away")), kFalse, u"", nullptr));
  fs::create_directories(dir() / "packaged");
  IJobBag::PackageOptions options;
  options.collectExternalAssets = kTrue;
  PackageResolver resolver;
  ASSERT_TRUE(jobBag->Package(FileURI(dir() / "packaged"), options, &resolver));
  // Status 0 comes with the first question, 1 after the empty path and 2 after the path the
  // manifest already occupies.
  EXPECT_EQ(resolver.statuses, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(testsupport::ReadFile(dir() / "packaged" / "external" / "good.txt"), "far away");
  EXPECT_EQ(testsupport::ReadFile(dir() / "packaged" / "photo.txt"), kPhoto);
  host::QPtr<IJobBag> packaged = Opened(kJobBagOpenPackage, dir() / "packaged");
  EXPECT_EQ(AssetIds(*packaged.get()), (std::vector<std::string>{"p1", "x1"}));
}

TEST_F(JobBagExplodeTest, AStatusTheHostDoesNotKnowIsReportedAndAskedAsTheFirst) {
  PackageResolver host;
  zeb::PackageLocationResolverGlue glue(host);
  // PackageResolver checks fixed values, so the id, asset and proposed path given here must match
  // the ones it expects: x1, a URI ending in /outside/far.txt, and external/far.txt.
  zeblib::URI asset("file:/outside/far.txt");
  vendra::tqs::TqPath out;
  EXPECT_TRUE(glue.ResolveLocation(7, vendra::tqs::TqString("x1"), asset, FVPath(WideString(u"external/far.txt")),
                                   out));
  EXPECT_EQ(host.statuses, std::vector<int32_t>{0});
  EXPECT_TRUE(host::AssertLog::Contains("Unknown package resolve status!"));
}

}  // namespace
