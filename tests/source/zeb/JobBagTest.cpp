// The host-side job bag, made through the object model and checked on disk.
#include "source/components/zeb/JobBag.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "source/components/zeb/ZEBConversions.h"
#include "tests/source/zeb/JobBagTestSupport.h"
#include "zeblib/JobBagCacheManager.h"

namespace {

namespace fs = std::filesystem;
using zebtest::HostJobBagTest;
using zebtest::TestOpenAction;
using zebtest::TestOpenActionData;

// Drives job bags through IJobBag, from Initialize to assets and open actions, and compares the
// answers with what ends up on disk. Observe condenses the state after Initialize into one
// Observed value, so that each pairing of a fixture and a flag takes a single comparison. The
// remaining tests work on one bag at a time, and where it matters what was written they open a
// second IJobBag on the same manifest.
struct Observed {
  bool ok = false;
  // 99 marks a root that could not be had; the table expects only 0 and 1 from a job bag that
  // opened.
  uint32_t kind = 99;
  bool exploded = false;
  bool packaged = false;
  bool access = false;
  bool operator==(const Observed&) const = default;
};

// Lets a failed comparison print the fields by name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Observed& o) {
  return out << "{ok " << o.ok << ", kind " << o.kind << ", exploded " << o.exploded << ", packaged " << o.packaged
             << ", access " << o.access << "}";
}

Observed Observe(IJobBag& jobBag, bool ok) {
  Observed seen;
  seen.ok = ok;
  URI root;
  // Puts 99 back in case a failing GetRoot has already written to kind, so that a refused job bag
  // compares equal to kFailed.
  if (!jobBag.GetRoot(root, &seen.kind)) seen.kind = 99;
  seen.exploded = jobBag.IsExploded() != kFalse;
  seen.packaged = jobBag.IsPackaged() != kFalse;
  seen.access = static_cast<bool>(jobBag.GetPackageAccess());
  return seen;
}

// Every flag over every kind of job bag. Flags 5 to 7 create, and a bare
// Initialize replaces what is there: refusing an existing file is the
// manager's part. A new single package file is held as the package it is.
TEST_F(HostJobBagTest, InitializeOverEveryKindOfJobBagAndEveryFlag) {
  // The fields are ok, kind, exploded, packaged and access, in that order. kLoneManifest differs
  // from kManifest just in having no package access, and kCopy from kFile in being exploded
  // instead of packaged.
  const Observed kFailed{false, 99, false, false, false};
  const Observed kManifest{true, 0, false, false, true};
  const Observed kLoneManifest{true, 0, false, false, false};
  const Observed kFolder{true, 1, false, false, true};
  const Observed kFile{true, 1, false, true, true};
  const Observed kCopy{true, 1, true, false, true};
  struct Fixture {
    const char* name;
    std::function<fs::path(const fs::path&)> make;
    // Indexed by the flag without a bounds check, so a row needs an entry for each of the nine
    // flags.
    std::vector<Observed> byFlag;  // flags 0 to 8
  };
  // To read a row, take "registered as exploded": flags 1 and 3 hold the package file itself,
  // kFile, while 2 and 4 go to the exploded copy, kCopy. Flags 5 to 7 give the same results as for
  // a UCF package, because they start afresh.
  const Fixture fixtures[] = {
      {"manifest beside its folder",
       [&](const fs::path& d) { return MakeFolderBag(d / "bag"); },
       {kFailed, kManifest, kManifest, kLoneManifest, kLoneManifest, kManifest, kLoneManifest, kFile, kFailed}},
      {"folder package",
       [&](const fs::path& d) { return MakeFolderBag(d / "bag").parent_path(); },
       {kFailed, kFolder, kFolder, kFolder, kFolder, kFailed, kFailed, kFailed, kFailed}},
      {"ucf package",
       [&](const fs::path& d) { return MakeUcfBag(d / "bag.ucf"); },
       {kFailed, kFile, kFile, kFile, kFile, kManifest, kLoneManifest, kFile, kFailed}},
      {"registered as exploded",
       [&](const fs::path& d) { return MakeExplodedBag(d / "bag.zip", d / "local"); },
       {kFailed, kFile, kCopy, kFile, kCopy, kManifest, kLoneManifest, kFile, kFailed}},
  };
  int row = 0;
  for (const Fixture& fixture : fixtures) {
    for (int32_t flags = 0; flags <= 8; ++flags) {
      // Every pairing gets a directory of its own, since flags 5 to 7 overwrite the target. The
      // counter runs on across fixtures, so four fixtures by nine flags use row0 to row35.
      const fs::path place = dir() / ("row" + std::to_string(row++));
      const fs::path target = fixture.make(place);
      // Cleared after the fixture is built, so the check below sees only messages from the
      // Initialize under test.
      host::AssertLog::Clear();
      host::QPtr<IJobBag> jobBag = NewJobBag();
      ASSERT_TRUE(jobBag);
      const bool ok = jobBag->Initialize(flags, FileURI(target)) != kFalse;
      EXPECT_EQ(Observe(*jobBag.get(), ok), fixture.byFlag[flags]) << fixture.name << ", flags " << flags;
      const bool unknown = flags == 0 || flags == 8;
      // Checked both ways: the message must appear for 0 and 8 and stay away otherwise, even where
      // a known flag fails, as 5 to 7 do on a folder package.
      EXPECT_EQ(host::AssertLog::Contains("Unknown InitFlags in JobBag::Initialize"), unknown)
          << fixture.name << ", flags " << flags;
      // Flags 1 to 4 open what the fixture made, so its asset must be there. The creating flags
      // begin without it.
      if (fixture.byFlag[flags].ok && flags <= 4) {
        EXPECT_EQ(zebtest::HostJobBagTest::AssetIds(*jobBag.get()), std::vector<std::string>{"p1"})
            << fixture.name << ", flags " << flags;
      }
      // A refused Initialize must leave the target in place.
      if (!fixture.byFlag[flags].ok) {
        EXPECT_TRUE(fs::exists(target)) << fixture.name << ", flags " << flags;
      }
      // The flags and URI are read from the concrete class. They are expected to be kept after a
      // failed Initialize as well, so flag 8 reads back as 8.
      auto* concrete = dynamic_cast<JobBag*>(jobBag.get());
      ASSERT_NE(concrete, nullptr);
      EXPECT_EQ(concrete->GetInitFlags(), flags);
      EXPECT_EQ(concrete->GetInitURI(), FileURI(target));
    }
  }
}

TEST_F(HostJobBagTest, WithoutAJobBagEveryOperationAnswersNothing) {
  host::QPtr<IJobBag> jobBag = NewJobBag();
  // The manifest does not exist, so the object stays without a job bag. Each call below must then
  // answer false, zero, empty or null, and the last two checks make sure that no output was left
  // on disk.
  EXPECT_FALSE(jobBag->Initialize(kJobBagOpenManifest, FileURI(dir() / "missing.fvjb")));
  WideString text;
  FVFile file;
  URI uri;
  uint32_t index = 0;
  const WideString category(u"c");
  EXPECT_FALSE(jobBag->SetRole(u"r"));
  EXPECT_TRUE(jobBag->GetRole().IsEmpty());
  EXPECT_EQ(jobBag->GetAssetCount(), 0u);
  EXPECT_FALSE(jobBag->GetAsset(0, text, text, nullptr));
  EXPECT_FALSE(jobBag->GetAssetFile(0, text, file, nullptr));
  EXPECT_FALSE(jobBag->SetAsset(0, nullptr, nullptr, &category));
  EXPECT_FALSE(jobBag->AddAsset(u"a", u"file:/x", kFalse, u"", &index));
  EXPECT_FALSE(jobBag->AddAssetFile(u"a", File(dir() / "x"), kFalse, u"", &index));
  EXPECT_FALSE(jobBag->RemoveAsset(0, kTrue));
  EXPECT_FALSE(jobBag->RemoveAssetById(u"a", kTrue));
  EXPECT_FALSE(jobBag->FindAssetById(u"a", &index));
  EXPECT_FALSE(jobBag->FindAssetByFile(File(dir() / "x"), &index));
  EXPECT_EQ(jobBag->GetOpenActionCount(), 0u);
  // Null here, because there is no job bag at all. An index past the end of an open job bag gives
  // an empty action instead.
  EXPECT_FALSE(jobBag->GetOpenAction(0));
  EXPECT_FALSE(jobBag->AddOpenAction(zeblib::MakeSmart<TestOpenAction>()));
  jobBag->RemoveAllOpenActions();
  EXPECT_FALSE(jobBag->ResolveAssetURI(u"a.txt", uri, nullptr));
  EXPECT_FALSE(jobBag->IsExploded());
  EXPECT_FALSE(jobBag->ExplodeForEdit(File(dir() / "out"), nullptr, nullptr, kTrue));
  EXPECT_FALSE(jobBag->IsPackaged());
  EXPECT_FALSE(jobBag->Package(FileURI(dir() / "p.zip"), {}, nullptr));
  EXPECT_FALSE(jobBag->GetPackageAccess());
  EXPECT_FALSE(jobBag->Contains(FileURI(dir() / "x"), nullptr));
  EXPECT_FALSE(jobBag->GetRoot(uri, nullptr));
  EXPECT_FALSE(fs::exists(dir() / "out"));
  EXPECT_FALSE(fs::exists(dir() / "p.zip"));
}

TEST_F(HostJobBagTest, AssetsThroughHostFiles) {
  const fs::path manifest = MakeFolderBag(dir() / "Bag");
  host::QPtr<IJobBag> jobBag = Opened(kJobBagOpenManifest, manifest);
  // The space and the capital extension matter: the copy must keep the name exactly, while the
  // later search by file uses lower case.
  const fs::path outside = OutsideFile("Scan 1.TIF", "scanned bytes");
  uint32_t index = 99;
  // The index is 1 because MakeFolderBag has already added "p1" at 0. With kTrue the file is
  // copied into the bag's folder, as the path below shows.
  ASSERT_TRUE(jobBag->AddAssetFile(u"s1", File(outside), kTrue, u"scans", &index));
  EXPECT_EQ(index, 1u);
  WideString id;
  WideString category;
  FVFile file;
  ASSERT_TRUE(jobBag->GetAssetFile(index, id, file, &category));
  EXPECT_EQ(id, WideString(u"s1"));
  EXPECT_EQ(category, WideString(u"scans"));
  EXPECT_EQ(fs::path(file.GetPathUTF8()), dir() / "Bag" / "Scan 1.TIF");
  EXPECT_EQ(testsupport::ReadFile(file.GetPathUTF8()), "scanned bytes");
  URI uri;
  bool16 inside = kFalse;
  ASSERT_TRUE(jobBag->ResolveAssetURI(u"Scan 1.TIF", uri, &inside));
  EXPECT_TRUE(inside);
  bool16 exists = kFalse;
  EXPECT_TRUE(jobBag->Contains(uri, &exists));
  EXPECT_TRUE(exists);
  // The original still exists on disk, but it lies outside the job bag's folder, so it is not
  // contained.
  EXPECT_FALSE(jobBag->Contains(FileURI(outside), &exists));

  uint32_t found = 99;
  EXPECT_TRUE(jobBag->FindAssetByFile(File(dir() / "Bag" / "scan 1.tif"), &found)) << "without regard to case";
  EXPECT_EQ(found, index);

  const WideString newCategory(u"proofs");
  // Null arguments leave the id and the reference as they were, which the next GetAsset confirms.
  ASSERT_TRUE(jobBag->SetAsset(index, nullptr, nullptr, &newCategory));
  WideString reference;
  ASSERT_TRUE(jobBag->GetAsset(index, id, reference, &category));
  EXPECT_EQ(id, WideString(u"s1"));
  EXPECT_EQ(reference, WideString(u"Scan 1.TIF"));
  EXPECT_EQ(category, newCategory);

  const fs::path other = OutsideFile("other.txt", "other");
  const WideString newId(u"o1");
  ASSERT_TRUE(jobBag->SetAssetFile(index, &newId, nullptr, nullptr));
  const FVFile otherFile = File(other);
  // No copy is made here: the asset now refers to the outside file directly.
  ASSERT_TRUE(jobBag->SetAssetFile(index, nullptr, &otherFile, nullptr));
  ASSERT_TRUE(jobBag->GetAssetFile(index, id, file, nullptr));
  EXPECT_EQ(id, newId);
  EXPECT_EQ(file, File(other));
  const FVFile insideFile = File(dir() / "Bag" / "Scan 1.TIF");
  // Points the asset back at the copy in the folder, so that the removal below has a package file
  // to delete.
  ASSERT_TRUE(jobBag->SetAssetFile(index, nullptr, &insideFile, nullptr));

  EXPECT_TRUE(jobBag->RemoveAssetById(u"o1", kTrue));
  EXPECT_FALSE(fs::exists(dir() / "Bag" / "Scan 1.TIF")) << "its package file goes too";
  EXPECT_FALSE(jobBag->RemoveAssetById(u"o1", kTrue));
  EXPECT_EQ(AssetIds(*jobBag.get()), std::vector<std::string>{"p1"});
  EXPECT_TRUE(jobBag->SetRole(u"proof"));
  // A fresh job bag reads the role back, so SetRole must have reached the manifest without a
  // separate save.
  EXPECT_EQ(Opened(kJobBagOpenManifest, manifest)->GetRole(), WideString(u"proof"));
}

TEST_F(HostJobBagTest, OpenActionsCrossToTheManifestAndBack) {
  const fs::path manifest = MakeFolderBag(dir() / "bag");
  host::QPtr<IJobBag> jobBag = Opened(kJobBagOpenManifest, manifest);
  auto data = zeblib::MakeSmart<TestOpenActionData>();
  // Set in the order b, a, so that insertion order and name order can be told apart: the manifest
  // text has b first, the reopened action has a first.
  data->SetParameter(u"b", u"2");
  data->SetParameter(u"a", u"1");
  auto action = zeblib::MakeSmart<TestOpenAction>();
  action->SetVerb(u"print");
  action->SetData(data);
  ASSERT_TRUE(jobBag->AddOpenAction(action));

  // Taken before the shared action is changed, and used twice: to show that null actions write
  // nothing, and to check the order of the attributes.
  const std::string written = testsupport::ReadFile(manifest);
  EXPECT_FALSE(jobBag->AddOpenAction(nullptr));
  // Index 0 is valid here, so the null action is the reason for the refusal.
  EXPECT_FALSE(jobBag->SetOpenAction(0, nullptr));
  EXPECT_EQ(jobBag->GetOpenActionCount(), 1u);
  EXPECT_EQ(testsupport::ReadFile(manifest), written) << "a null action changes nothing";

  // The job bag shares the caller's action: a change through it is the caller's.
  ZEBSmartPtr<IJobBag::OpenAction> shared = jobBag->GetOpenAction(0);
  ASSERT_TRUE(shared);
  // Changes the action in memory only. The manifest keeps "print", as the reopened job bag shows.
  shared->SetVerb(u"open");
  EXPECT_EQ(action->GetVerb(), WideString(u"open"));

  host::QPtr<IJobBag> reopened = Opened(kJobBagOpenManifest, manifest);
  ASSERT_EQ(reopened->GetOpenActionCount(), 1u);
  ZEBSmartPtr<IJobBag::OpenAction> read = reopened->GetOpenAction(0);
  EXPECT_EQ(read->GetVerb(), WideString(u"print")) << "written when it was added";
  // Written in the caller's order; the manifest reader hands attributes on by name.
  EXPECT_NE(written.find("verb=\"print\" b=\"2\" a=\"1\""), std::string::npos) << written;
  ZEBSmartPtr<IJobBag::OpenActionData> parameters = read->GetData();
  ASSERT_EQ(parameters->GetParameterCount(), 2u);
  WideString name;
  WideString value;
  ASSERT_TRUE(parameters->GetParameterAt(0, &name, &value));
  EXPECT_EQ(name.ToUTF8() + "=" + value.ToUTF8(), "a=1");
  ASSERT_TRUE(parameters->GetParameterAt(1, &name, &value));
  EXPECT_EQ(name.ToUTF8() + "=" + value.ToUTF8(), "b=2");
  EXPECT_TRUE(parameters->GetParameter(u"a", &value));
  EXPECT_FALSE(parameters->GetParameter(u"c", &value));

  // There is one action, so 5 is past the end. The caller gets an object with an empty verb and
  // empty data, not null, so a null check does not tell whether the index exists.
  ZEBSmartPtr<IJobBag::OpenAction> past = reopened->GetOpenAction(5);
  ASSERT_TRUE(past) << "an action over nothing";
  EXPECT_TRUE(past->GetVerb().IsEmpty());
  ASSERT_TRUE(past->GetData());
  EXPECT_TRUE(past->GetData()->IsEmpty());
  EXPECT_EQ(past->GetData()->GetParameterCount(), 0u);

  auto replacement = zeblib::MakeSmart<TestOpenAction>();
  replacement->SetVerb(u"mail");
  ASSERT_TRUE(reopened->SetOpenAction(0, replacement));
  reopened->RemoveAllOpenActions();
  // Counts from the file again, to show that the removal was written and not just made in memory.
  EXPECT_EQ(Opened(kJobBagOpenManifest, manifest)->GetOpenActionCount(), 0u);
}

}  // namespace
