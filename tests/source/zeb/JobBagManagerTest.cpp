// The session's job-bag manager: one object per job bag, nothing left
// behind by failures, and the list across a restart of the host.
#include "source/components/zeb/JobBagManager.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "source/components/zeb/IJobBagManager.h"
#include "source/components/zeb/IJobBagPrefs.h"
#include "source/components/zeb/JobBag.h"
#include "tests/source/zeb/JobBagTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Drives the session's job-bag manager, directly and through the package utilities, and checks
// which object comes back and what the list then holds. An open call adds a bag to the list or
// returns the one already there, so the tests compare object pointers as well as counts. The
// manager is fetched anew for each call, which lets the same helpers work after SaveAndRestart.
// Files on disk, live UIDs and the assert log show whether refused calls changed something.
class JobBagManagerTest : public zebtest::HostJobBagTest {
 protected:
  static host::QPtr<IJobBagManager> Manager() { return host::QPtr<IJobBagManager>(PackageUtils()->GetJobBagManager()); }
  static host::QPtr<IJobBag> Open(const URI& uri, int32_t options) {
    return host::QPtr<IJobBag>(Manager()->OpenJobBag(uri, options));
  }
  // The cast is to a reference, so an object that is not a JobBag throws instead of yielding a
  // null pointer.
  static int32_t InitFlags(IJobBag* jobBag) { return dynamic_cast<JobBag&>(*jobBag).GetInitFlags(); }
  static std::vector<URI> Roots() {
    std::vector<URI> roots;
    for (uint32_t i = 0; i < Manager()->GetJobBagCount(); ++i) {
      host::QPtr<IJobBag> jobBag(Manager()->GetJobBag(i));
      URI root;
      // A listed bag that has no root keeps its position in the result through this marker, so the
      // order of the whole list can be compared.
      roots.push_back(jobBag->GetRoot(root, nullptr) ? root : URI("<none>"));
    }
    return roots;
  }
};

// Each row twice: through the manager's options, and through the package
// utilities' two flags.
TEST_F(JobBagManagerTest, OptionsChooseHowTheJobBagOpens) {
  // fromCache and manifestFile say the same as options: kJobBagOpenFromCache matches fromCache
  // kTrue, and kJobBagURINamesPackage matches manifestFile kFalse. The two entry points must
  // therefore end in the same init flags.
  struct Case {
    int32_t options;
    bool16 fromCache;
    bool16 manifestFile;
    int32_t flags;
    bool exploded;
  };
  const Case cases[] = {{0, kFalse, kTrue, kJobBagOpenManifest, false},
                        {kJobBagURINamesPackage, kFalse, kFalse, kJobBagOpenPackage, false},
                        {kJobBagOpenFromCache, kTrue, kTrue, kJobBagOpenCachedManifest, true},
                        {kJobBagURINamesPackage | kJobBagOpenFromCache, kTrue, kFalse, kJobBagOpenCachedPackage, true}};
  for (const Case& c : cases) {
    for (const bool throughUtils : {false, true}) {
      // Each pass needs a folder of its own. With a shared URI the second pass would get the bag
      // listed by the first and would prove nothing about its own entry point.
      const fs::path row = dir() / ("options" + std::to_string(c.options) + (throughUtils ? "u" : "m"));
      const URI uri = FileURI(MakeExplodedBag(row / "bag.zip", row / "local"));
      host::QPtr<IJobBag> jobBag(throughUtils ? PackageUtils()->OpenJobBag(uri, c.fromCache, c.manifestFile)
                                              : Manager()->OpenJobBag(uri, c.options));
      ASSERT_TRUE(jobBag) << c.options;
      EXPECT_EQ(InitFlags(jobBag.get()), c.flags) << c.options << throughUtils;
      EXPECT_EQ(jobBag->IsExploded() != kFalse, c.exploded) << c.options << throughUtils;
      EXPECT_EQ(AssetIds(*jobBag.get()), std::vector<std::string>{"p1"}) << c.options << throughUtils;
    }
  }
  // Four rows opened in two ways give eight different bags, all still listed although the local
  // references are gone.
  EXPECT_EQ(Manager()->GetJobBagCount(), 2 * std::size(cases));
}

TEST_F(JobBagManagerTest, AJobBagIsOpenedOnceWhateverItsNameHolds) {
  // The umlauts and the space force percent escapes into the URI, which the lower-case part below
  // depends on.
  const fs::path package = MakeZipBag(dir() / "B\u00E4g \u00DC" / "bag one.zip");
  const URI uri = FileURI(package);
  host::QPtr<IJobBag> first = Open(uri, kJobBagURINamesPackage);
  ASSERT_TRUE(first);
  host::QPtr<IJobBag> second = Open(uri, kJobBagURINamesPackage);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(Manager()->GetJobBagCount(), 1u);

  // Escapes written in lower case come back from the library in upper
  // case: the root then differs from the text it was opened with.
  std::string lower = uri.GetURI();
  // Lowers just the two characters after each percent sign, turning an escape such as %C3 into %c3
  // and leaving the rest of the path alone.
  for (size_t at = lower.find('%'); at != std::string::npos; at = lower.find('%', at + 1)) {
    for (size_t i = at + 1; i <= at + 2; ++i) lower[i] = static_cast<char>(std::tolower(lower[i]));
  }
  // Guards the rest of the test: were no letter found in the escapes, both texts would be equal
  // and the checks below would be about the first bag again.
  ASSERT_NE(lower, uri.GetURI());
  host::QPtr<IJobBag> third = Open(URI(lower), kJobBagURINamesPackage);
  URI root;
  ASSERT_TRUE(third->GetRoot(root, nullptr));
  EXPECT_NE(root.GetURI(), lower);
  // The root no longer equals this text, so a search by root alone would miss the bag and list it
  // a second time; the text it was opened with has to be matched too.
  EXPECT_EQ(Open(URI(lower), kJobBagURINamesPackage).get(), third.get());
  EXPECT_EQ(Manager()->GetJobBagCount(), 2u) << "another text is another URI to the host";

  // Exploded since: its package is still this job bag.
  const fs::path other = MakeZipBag(dir() / "other.zip");
  host::QPtr<IJobBag> listed = Open(FileURI(other), kJobBagURINamesPackage);
  ASSERT_TRUE(listed->ExplodeForEdit(File(dir() / "edit"), nullptr, nullptr, kTrue));
  // The explode made the bag work on its local copy, yet the package's URI must still lead to it,
  // even with other options than those it was first opened with.
  EXPECT_EQ(Open(FileURI(other), kJobBagOpenFromCache).get(), listed.get());
  EXPECT_EQ(Manager()->GetJobBagCount(), 3u);
}

TEST_F(JobBagManagerTest, AFailureLeavesNoTrace) {
  const fs::path manifest = MakeFolderBag(dir() / "bag");
  host::QPtr<IJobBag> listed = Open(FileURI(manifest), 0);
  ASSERT_TRUE(listed);
  // Taken after the one successful open, so a later difference can only come from the calls that
  // are meant to fail.
  const size_t uids = host::SessionDataBase()->LiveUIDCount();
  host::AssertLog::Clear();

  EXPECT_FALSE(Open(FileURI(dir() / "missing" / "Manifest.fvjb"), 0));
  EXPECT_FALSE(Open(URI("http://example.org/bag.zip"), kJobBagURINamesPackage));
  const std::string before = testsupport::ReadFile(manifest);
  EXPECT_EQ(Manager()->CreateJobBag(FileURI(manifest), kTrue), nullptr) << "listed";

  // Files there, never listed: a create would replace them.
  const fs::path unlisted = dir() / "unlisted" / "Manifest.fvjb";
  fs::create_directories(unlisted.parent_path());
  testsupport::WriteFile(unlisted, "someone's manifest");
  testsupport::WriteFile(dir() / "unlisted.ucf", "someone's package");
  EXPECT_EQ(Manager()->CreateJobBag(FileURI(unlisted), kFalse), nullptr);
  EXPECT_EQ(Manager()->CreatePackagedJobBag(FileURI(dir() / "unlisted.ucf")), nullptr);
  EXPECT_EQ(PackageUtils()->CreateJobBag(FileURI(unlisted), kTrue), nullptr);

  EXPECT_EQ(testsupport::ReadFile(manifest), before);
  EXPECT_EQ(testsupport::ReadFile(unlisted), "someone's manifest");
  EXPECT_EQ(testsupport::ReadFile(dir() / "unlisted.ucf"), "someone's package");
  EXPECT_EQ(Manager()->GetJobBagCount(), 1u);
  // A refused open or create must not leave a job-bag object behind in the session database, where
  // it would be saved with the session.
  EXPECT_EQ(host::SessionDataBase()->LiveUIDCount(), uids);
  EXPECT_TRUE(host::AssertLog::Records().empty());
  // With one bag listed, index 1 is just past the end and gives null.
  EXPECT_EQ(Manager()->GetJobBag(1), nullptr);
}

TEST_F(JobBagManagerTest, OnlyListedJobBagsAreFoundAndRemoved) {
  host::QPtr<IJobBag> listed = Open(FileURI(MakeFolderBag(dir() / "bag")), 0);
  // Opened over the same manifest as the listed bag but never handed to the manager: the search
  // goes by object, not by URI, so it must not be found.
  host::QPtr<IJobBag> loose = NewJobBag();
  ASSERT_TRUE(loose->Initialize(kJobBagOpenManifest, FileURI(dir() / "bag" / "Manifest.fvjb")));
  host::QPtr<IQzStream> stream(host::CreateMemoryStreamRead("x"));
  for (IQzUnknown* object : {static_cast<IQzUnknown*>(loose.get()), static_cast<IQzUnknown*>(stream.get()),
                             static_cast<IQzUnknown*>(nullptr)}) {
    // A failed search must leave the caller's index untouched, hence the start value that could
    // not be a real result here.
    uint32_t index = 7;
    EXPECT_FALSE(Manager()->IndexOfJobBag(object, &index));
    EXPECT_EQ(index, 7u);
    EXPECT_FALSE(Manager()->RemoveJobBag(object));
  }
  EXPECT_FALSE(Manager()->RemoveJobBagAt(1));
  EXPECT_EQ(Manager()->GetJobBagCount(), 1u);

  host::QPtr<IQzUnknown> script(listed.get(), IID_ISCRIPT);
  uint32_t index = 7;
  EXPECT_TRUE(Manager()->IndexOfJobBag(script.get(), &index)) << "any interface of the object";
  EXPECT_EQ(index, 0u);
  // Read before the removal, so the check below can ask whether the database still knows it.
  const UID uid = GetUID(listed.get());
  EXPECT_TRUE(Manager()->RemoveJobBag(script.get()));
  EXPECT_EQ(Manager()->GetJobBagCount(), 0u);
  EXPECT_FALSE(host::SessionDataBase()->IsValidUID(uid));
  URI root;
  EXPECT_TRUE(listed->GetRoot(root, nullptr)) << "the caller's reference stays usable";
}

TEST_F(JobBagManagerTest, TheListComesBackInOrderAfterARestart) {
  std::vector<URI> uris;
  for (const char* name : {"one", "two", "three"}) uris.push_back(FileURI(MakeFolderBag(dir() / name)));
  for (const URI& uri : uris) Open(uri, 0);
  // Takes out "two", so the bag opened next goes to the end and the list reads one, three, gone.
  ASSERT_TRUE(Manager()->RemoveJobBagAt(1));
  const fs::path gone = MakeFolderBag(dir() / "gone");
  Open(FileURI(gone), 0);
  // Removed after the open and before the restart, so the entry is saved but can no longer be
  // opened when the list is read back.
  fs::remove_all(dir() / "gone");

  ASSERT_TRUE(SaveAndRestart());
  EXPECT_EQ(Roots(), (std::vector<URI>{uris[0], uris[2], URI("<none>")}));
  host::AssertLog::Clear();
  uint32_t index = 9;
  EXPECT_FALSE(Manager()->FindJobBag(FileURI(gone), &index)) << "a job bag that no longer opens is passed over";
  // The entry that failed to open still holds index 2, and the bag from "three" is found at index
  // 1, in front of it.
  EXPECT_TRUE(Manager()->FindJobBag(uris[2], &index));
  EXPECT_EQ(index, 1u);
  EXPECT_TRUE(host::AssertLog::Records().empty());
  host::QPtr<IJobBag> again = Open(uris[0], 0);
  host::QPtr<IJobBag> listed(Manager()->GetJobBag(0));
  // After the restart, opening a listed URI must give the restored object, not a second one beside
  // it.
  EXPECT_EQ(again.get(), listed.get());
}

TEST_F(JobBagManagerTest, ANewPackageFileRefusesChangesAndKeepsItsContent) {
  const fs::path package = dir() / "new.ucf";
  host::QPtr<IJobBag> jobBag(PackageUtils()->CreatePackagedJobBag(FileURI(package)));
  ASSERT_TRUE(jobBag);
  // The bytes are compared after the refused SetRole, so a rewrite with different content shows
  // even though the call reports failure.
  const std::string made = testsupport::ReadFile(package);
  EXPECT_FALSE(jobBag->SetRole(u"changed"));
  EXPECT_EQ(testsupport::ReadFile(package), made);
  EXPECT_EQ(PackageUtils()->CreatePackagedJobBag(FileURI(package)), nullptr) << "listed";
  std::string out;
  // A failed assert ends the script with a nonzero exit code, so the expected 0 covers the archive
  // check and the manifest entry together.
  EXPECT_EQ(Python("import sys, zipfile\n"
                   "z = zipfile.ZipFile(sys.argv[1])\n"
                   "assert z.testzip() is None\n"
                   "assert 'JobBag' in z.read('Manifest.fvjb').decode()",
                   package, &out),
            0)
      << out;
  host::QPtr<IJobBag> created(PackageUtils()->CreateJobBag(FileURI(dir() / "with" / "Manifest.fvjb"), kTrue));
  ASSERT_TRUE(created);
  EXPECT_TRUE(created->GetPackageAccess()) << "its folder is its package";
  EXPECT_TRUE(created->SetRole(u"changed"));
}

TEST_F(JobBagManagerTest, PreferencesStartAtTheirDefaultsInEverySession) {
  // Asks the session context on each use instead of keeping a pointer, because the restart below
  // must be followed by a look at the new session.
  auto prefs = [] {
    return host::QPtr<IJobBagPrefs>(GetExecutionContextSession(), IID_IJOBBAGPREFS);
  };
  ClassID policy = 0;
  prefs()->GetImportPolicy(policy);
  EXPECT_EQ(prefs()->GetExportOptions(), 50u);
  EXPECT_EQ(prefs()->GetSecondValue(), 0u);
  EXPECT_EQ(policy, kZEBImportPolicyBoss);
  EXPECT_EQ(prefs()->GetImportOptions(), 0u);
  // Four different values, so a setter that wrote into another one's place would show when they
  // are read back in order.
  prefs()->SetExportOptions(1);
  prefs()->SetSecondValue(2);
  prefs()->SetImportPolicy(3);
  prefs()->SetImportOptions(4);
  prefs()->GetImportPolicy(policy);
  EXPECT_EQ(std::vector<uint32_t>({prefs()->GetExportOptions(), prefs()->GetSecondValue(), policy,
                                   prefs()->GetImportOptions()}),
            std::vector<uint32_t>({1, 2, 3, 4}));
  ASSERT_TRUE(SaveAndRestart());
  EXPECT_EQ(prefs()->GetExportOptions(), 50u) << "not saved";
}

}  // namespace
