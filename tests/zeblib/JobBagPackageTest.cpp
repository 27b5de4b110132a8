// Job-bag packages and the job-bag factories: the entry tree, the update
// transaction, and what Open and Create make of folders and manifest files.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/zeblib/JobBagTestSupport.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagCacheManager.h"
#include "zeblib/JobBagPackageImpl.h"
#include "zeblib/Manifest.h"
#include "zeblib/PackageEnumerator.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;
using vendra::tqs::TqString;

namespace {

namespace fs = std::filesystem;
using testsupport::EntryPath;
using testsupport::FileURI;
using testsupport::PathText;
using testsupport::ReadFile;
using testsupport::WriteFile;

// The manifest lists one asset, so a job bag that read it reports an asset count of 1. The role
// "proof" matters too: the cache test searches for that word and replaces it to tell two copies
// apart.
const char kManifest[] =
    "<?xml version=\"1.0\"?>\n<?vfd JobBagVersion=\"1.0\"?>\n"
    "<JobBag role=\"proof\"><Entry id=\"a1\" asset=\"a.png\"/></JobBag>\n";

// A single-file package as the job-bag package sees it: one entry, and an
// updater only when asked for, whose commit fails.
struct FakeFile {
  // Static because CreateReader takes no arguments, which leaves a test no other way to steer the
  // reader. The value outlives a test, so a test that turns it on must turn it off again.
  static inline bool giveUpdater = false;
  // Counts calls of FakeTraits::CreateReader. A test sets it to 0 just before a step to learn
  // whether that step made a new reader.
  static inline int readersMade = 0;
};

class FailingUpdater : public PackageUpdater {
 public:
  SmartPtr<OutputStream> OpenOutputStream(const TqPath&, bool, const EntryInfo*) override {
    return nullptr;
  }
  void Abort() override {}
  Result RemoveEntry(const TqPath&) override { return kResultOk; }
  Result Commit() override { return kResultIOError; }
};

// Accepts whatever URI it is given and reports exactly one entry, "e.txt", so a test needs no
// package file on disk.
class FakeReader : public PackageReader {
 public:
  Result Open(const URI&) override { return kResultOk; }
  void Enumerate(Enumerator& enumerator) const override { enumerator.OnEntry(EntryPath("e.txt")); }
  SmartPtr<InputStream> OpenInputStream(const TqPath&) override { return nullptr; }
  Result GetEntryInfo(const TqPath&, EntryInfo*) override { return kResultOk; }
  // A null result stands for a package that cannot be changed; BeginUpdate must turn it into a
  // failure. Otherwise each call hands the caller a new object.
  PackageUpdater* CreateUpdater() override {
    return FakeFile::giveUpdater ? new FailingUpdater() : nullptr;
  }
  bool IsUcf() const override { return true; }
};

struct FakeTraits {
  static bool IsUcf() { return true; }
  static PackageReader* CreateReader() {
    ++FakeFile::readersMade;
    return new FakeReader();
  }
};

class JobBagPackageTest : public testsupport::TempDirTest {
 protected:
  // The base class runs first because bag_ is built from dir(). The folder starts out empty, and a
  // test that needs a manifest writes its own.
  void SetUp() override {
    TempDirTest::SetUp();
    bag_ = dir() / "bag";
    fs::create_directories(bag_);
  }

  // The tests that call this write no manifest, so a folder opens as a package even when the named
  // manifest is absent.
  SmartPtr<JobBagPackageImpl> OpenPackage() {
    return OpenJobBagPackage(FileURI(bag_), EntryPath("Manifest.fvjb"));
  }

  fs::path bag_;
};

// Where the file system tells case apart, "A" and "a" are two folders on disk, yet the tree joins
// them into one. The top level then has 2 children, the joined folder and top.txt, and the joined
// folder has 2, b.txt and c.txt.
TEST_F(JobBagPackageTest, TreeMatchesNamesWithoutCase) {
  WriteFile(bag_ / "A" / "b.txt", "b");
  WriteFile(bag_ / "a" / "c.txt", "c");
  WriteFile(bag_ / "top.txt", "t");
  SmartPtr<JobBagPackageImpl> package = OpenPackage();
  ASSERT_TRUE(package);
  EXPECT_TRUE(package->IsValid());
  EXPECT_FALSE(package->IsUcf());
  EXPECT_EQ(PathText(package->GetManifestPath()), "Manifest.fvjb");

  EXPECT_EQ(package->GetChildCount(TqPath()), 2u);
  EXPECT_EQ(package->GetChildCount(EntryPath("a")), 2u);
  EXPECT_EQ(package->GetChildCount(EntryPath("A")), 2u);
  EXPECT_TRUE(package->HasChildren(EntryPath("a")));
  EXPECT_FALSE(package->HasChildren(EntryPath("top.txt")));
  EXPECT_EQ(package->GetChildCount(EntryPath("nothing")), 0u);

  // An entry at the top level gets the text "root" as its parent name. The empty path and an
  // unknown path get an empty string instead, so the two answers can be told apart.
  EXPECT_EQ(PathText(package->GetParentName(EntryPath("top.txt"))), "root");
  // Either spelling may name the joined folder, as that depends on which one was listed first. The
  // look-up itself ignores case: "C.TXT" finds c.txt.
  std::string parent = PathText(package->GetParentName(EntryPath("A/C.TXT")));
  EXPECT_TRUE(parent == "A" || parent == "a") << parent;
  EXPECT_TRUE(package->GetParentName(TqPath()).IsEmpty());
  EXPECT_TRUE(package->GetParentName(EntryPath("nothing")).IsEmpty());
  // Two children have the indexes 0 and 1, so 2 is the first index past the end. It gives an empty
  // name rather than an error.
  EXPECT_TRUE(package->GetChildName(2, TqPath()).IsEmpty());
  EXPECT_TRUE(package->GetChildName(0, EntryPath("nothing")).IsEmpty());
  std::string first = PathText(package->GetChildName(0, TqPath()));
  std::string second = PathText(package->GetChildName(1, TqPath()));
  // Between two bool values, != is an exclusive or: exactly one child is top.txt, and the order of
  // the two is left open.
  EXPECT_TRUE((first == "top.txt") != (second == "top.txt")) << first << " " << second;
}

// OnEntry returns true for a refused name as well, so one bad entry does not end the enumeration.
// Only the tree shows what was left out.
TEST_F(JobBagPackageTest, EnumeratorLeavesUnsafeNamesOutOfTheTree) {
  SmartPtr<JobBagPackageImpl> package = OpenPackage();
  ASSERT_TRUE(package);
  PackageEnumerator enumerator(*package);
  // "sub/../../x" begins harmlessly but goes into sub, back out, and then above the root. The
  // acceptable name comes last, to show that the refused ones before it did no lasting harm. In
  // "bad\x01name" the n ends the hex escape; a letter from a to f there would be read as part of
  // it.
  for (const char* name : {"../x", "sub/../../x", "./x", "/abs/x", "bad\x01name", "ok/fine.txt"}) {
    EXPECT_TRUE(enumerator.OnEntry(EntryPath(name)));
  }
  // A count of 1 also shows that no empty "sub" folder stays behind from the refused path.
  ASSERT_EQ(package->GetChildCount(TqPath()), 1u);
  EXPECT_EQ(PathText(package->GetChildName(0, TqPath())), "ok");
  EXPECT_EQ(package->GetChildCount(EntryPath("ok")), 1u);
}

// An archive may hold a file "a" beside files below "a/"; the tree keeps the
// folder, so the file is left out, and a walk over the tree must know it.
TEST_F(JobBagPackageTest, AFileUnderAFoldersNameIsLeftOut) {
  // The pairs cover both orders of arrival, names that differ only in case, and clashes below the
  // top level. In the last pair the file "x/A" meets the folder "x/a" that "x/a/b/c" already made.
  const std::vector<std::vector<const char*>> cases = {
      {"a", "a/b"}, {"a/b", "a"}, {"A", "a/b"}, {"x/a", "x/a/b/c"}, {"x/a/b/c", "x/A"}};
  for (const auto& names : cases) {
    SCOPED_TRACE(std::string(names[0]) + " " + names[1]);
    // Each pair needs a new package, since the flag under test would still be set from the pair
    // before.
    SmartPtr<JobBagPackageImpl> package = OpenPackage();
    ASSERT_TRUE(package);
    PackageEnumerator enumerator(*package);
    EXPECT_TRUE(enumerator.OnEntry(EntryPath("other.txt")));
    // A plain entry leaves the flag unset, so it must be the clash that sets it below.
    EXPECT_FALSE(package->LeavesEntriesOut());
    for (const char* name : names) EXPECT_TRUE(enumerator.OnEntry(EntryPath(name)));
    EXPECT_TRUE(package->LeavesEntriesOut());
  }
}

// A hostile archive may nest one name thousands of folders deep; every walk
// over such a tree would take minutes.
TEST_F(JobBagPackageTest, EnumeratorLeavesAbsurdlyDeepNamesOutOfTheTree) {
  SmartPtr<JobBagPackageImpl> package = OpenPackage();
  ASSERT_TRUE(package);
  PackageEnumerator enumerator(*package);
  // Builds a path of `depth` folder names. The loop starts at 1 because `top` is the first of
  // them: a depth of 3 with "kept" gives "kept/a/a".
  auto folder = [](size_t depth, const std::string& top) {
    std::string path = top;
    for (size_t i = 1; i < depth; ++i) path += "/a";
    return path;
  };
  // The file name counts as a level. kMax - 1 folders and x.txt make kMax parts and are kept,
  // while kMax folders and x.txt make one too many. The three top names differ so that the
  // survivor can be recognised.
  const size_t kMax = PackageEnumerator::kMaxEntryDepth;
  EXPECT_TRUE(enumerator.OnEntry(EntryPath(folder(kMax - 1, "kept") + "/x.txt")));
  EXPECT_TRUE(enumerator.OnEntry(EntryPath(folder(kMax, "deep") + "/x.txt")));
  EXPECT_TRUE(enumerator.OnEntry(EntryPath(folder(3000, "deeper") + "/x.txt")));
  ASSERT_EQ(package->GetChildCount(TqPath()), 1u);
  EXPECT_EQ(PathText(package->GetChildName(0, TqPath())), "kept");
  EXPECT_EQ(package->GetChildCount(EntryPath(folder(kMax - 1, "kept"))), 1u);
}

// Walks through the states of an update: none open, one open, committed, discarded. Outside an
// update each changing call is refused, with kResultNotUpdating or a null stream.
TEST_F(JobBagPackageTest, UpdatesAreOneAtATimeAndShowAfterCommit) {
  SmartPtr<JobBagPackageImpl> package = OpenPackage();
  ASSERT_TRUE(package);
  EXPECT_EQ(package->EndUpdate(true), kResultNotUpdating);
  EXPECT_EQ(package->RemoveEntry(EntryPath("x")), kResultNotUpdating);
  EXPECT_EQ(package->CreateOutputStream(EntryPath("x"), true, nullptr), nullptr);

  ASSERT_EQ(package->BeginUpdate(), kResultOk);
  // The refused second call must not disturb the update already open; the write and the commit
  // that follow still belong to it.
  EXPECT_EQ(package->BeginUpdate(), kResultAlreadyUpdating);
  {
    // The stream lives only in this block, so it is released before the update ends.
    SmartPtr<OutputStream> out = package->CreateOutputStream(EntryPath("sub/new.txt"), true, nullptr);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->Write("new", 3), 3u);
  }
  // During an update the tree and the disk may disagree. Child counts come from the tree, which
  // learns of the new file only at the commit, when the count goes from 0 to 1.
  EXPECT_EQ(package->GetChildCount(EntryPath("sub")), 0u);
  EXPECT_TRUE(package->Exists(EntryPath("sub/new.txt")));  // the folder form lands at once
  ASSERT_EQ(package->EndUpdate(true), kResultOk);
  EXPECT_EQ(package->GetChildCount(EntryPath("sub")), 1u);

  // A discarded update leaves the tree as it was.
  ASSERT_EQ(package->BeginUpdate(), kResultOk);
  package->CreateOutputStream(EntryPath("other.txt"), true, nullptr);
  EXPECT_EQ(package->EndUpdate(false), kResultOk);
  // The one child is "sub" from the committed update; other.txt from the discarded one is not
  // counted. The package must then accept a further update.
  EXPECT_EQ(package->GetChildCount(TqPath()), 1u);
  EXPECT_EQ(package->BeginUpdate(), kResultOk);
  EXPECT_EQ(package->EndUpdate(false), kResultOk);
}

// Drives the package through fake traits. The file bag.ucf is never created, which works because
// FakeReader opens any URI.
TEST_F(JobBagPackageTest, FileFormWithoutUpdaterAndFailedCommit) {
  FakeFile::giveUpdater = false;
  auto package = MakeSmart<ConcreteJobBagPackageImpl<FakeTraits>>(EntryPath("Manifest.fvjb"));
  ASSERT_EQ(package->Open(FileURI(dir() / "bag.ucf")), kResultOk);
  EXPECT_TRUE(package->IsUcf());
  EXPECT_TRUE(package->Exists(EntryPath("e.txt")));
  EXPECT_EQ(package->GetChildCount(TqPath()), 1u);
  EXPECT_EQ(package->BeginUpdate(), kResultFailed);
  // The failed BeginUpdate must not leave the package half way into an update, so there is nothing
  // here to end.
  EXPECT_EQ(package->EndUpdate(true), kResultNotUpdating);

  // After a failed commit nothing is readable, and nothing fails hard.
  FakeFile::giveUpdater = true;
  // Opening the package has already made a reader, so the count is reset to watch the commit
  // alone.
  FakeFile::readersMade = 0;
  ASSERT_EQ(package->BeginUpdate(), kResultOk);
  EXPECT_EQ(package->EndUpdate(true), kResultIOError);
  EXPECT_EQ(FakeFile::readersMade, 0);
  EXPECT_FALSE(package->Exists(EntryPath("e.txt")));
  EXPECT_EQ(package->GetEntryInfo(EntryPath("e.txt"), nullptr), kResultEntryNotFound);
  EXPECT_EQ(package->OpenInputStream(EntryPath("e.txt")), nullptr);
  EXPECT_EQ(package->GetChildCount(TqPath()), 0u);
  // giveUpdater is still true, so this refusal comes from the state the failed commit left the
  // package in, not from the reader declining.
  EXPECT_EQ(package->BeginUpdate(), kResultFailed);
  EXPECT_EQ(package->EndUpdate(false), kResultNotUpdating);
  FakeFile::giveUpdater = false;
}

TEST_F(JobBagPackageTest, OpenTellsPackagesFromManifestFiles) {
  WriteFile(bag_ / "Manifest.fvjb", kManifest);
  WriteFile(dir() / "empty" / "x.txt", "x");
  WriteFile(dir() / "loose" / "job.fvjb", kManifest);
  WriteFile(dir() / "bad" / "job.fvjb",
            "<?xml version=\"1.0\"?><?vfd JobBagVersion=\"1.1\"?><JobBag/>");

  // `opens` says whether Open returns an object, `valid` whether that object has a usable
  // manifest. The fields after them are compared only for cases that open.
  struct Case {
    fs::path path;
    uint32_t flags;
    bool opens, valid;
    uint32_t kind;
    fs::path location;
    bool hasPackage;
  };
  // An empty folder opens but is not valid, while a missing file or a manifest of version 1.1
  // gives no job bag at all. kOpenFromCache behaves like 0 here, as no local copy was registered.
  // With kOpenAsPackage a manifest file opens alone, without a package.
  const Case cases[] = {
      {bag_, 0, true, true, kLocationPackage, bag_, true},
      {bag_, kOpenFromCache, true, true, kLocationPackage, bag_, true},
      {dir() / "empty", 0, true, false, kLocationPackage, dir() / "empty", true},
      {dir() / "loose" / "job.fvjb", 0, true, true, kLocationManifest, dir() / "loose" / "job.fvjb", true},
      {dir() / "loose" / "job.fvjb", kOpenAsPackage, true, true, kLocationManifest,
       dir() / "loose" / "job.fvjb", false},
      {dir() / "bad" / "job.fvjb", 0, false, false, 0, {}, false},
      {dir() / "missing.fvjb", 0, false, false, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string() + " flags " + std::to_string(c.flags));
    SmartPtr<JobBag> jobBag = JobBag::Open(FileURI(c.path), c.flags);
    ASSERT_EQ(static_cast<bool>(jobBag), c.opens);
    if (!c.opens) continue;
    EXPECT_EQ(jobBag->IsValid(), c.valid);
    EXPECT_EQ(jobBag->GetAssetCount(), c.valid ? 1u : 0u);
    URI location;
    // Starts at a value that no case expects, so a call that left it unset would be noticed.
    uint32_t kind = 99;
    ASSERT_TRUE(jobBag->GetLocation(&location, &kind));
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(location, FileURI(c.location));
    EXPECT_EQ(static_cast<bool>(jobBag->GetPackage()), c.hasPackage);
    EXPECT_FALSE(jobBag->GetLocalFolder(nullptr));
  }

  // A manifest file beside its package resolves assets against the folder.
  SmartPtr<JobBag> loose = JobBag::Open(FileURI(dir() / "loose" / "job.fvjb"), 0);
  EXPECT_EQ(PathText(loose->GetPackage()->GetManifestPath()), "job.fvjb");
  URI asset;
  bool inside = false;
  ASSERT_EQ(loose->ResolveAssetURI(TqString("a.png"), &asset, &inside), kResultOk);
  // The folder "loose" holds no a.png, so resolving works on paths alone and does not ask whether
  // the file exists.
  EXPECT_EQ(asset, FileURI(dir() / "loose" / "a.png"));
  EXPECT_TRUE(inside);
  SmartPtr<JobBag> alone = JobBag::Open(FileURI(dir() / "loose" / "job.fvjb"), kOpenAsPackage);
  // Without a package there is no folder to resolve a relative name against.
  EXPECT_EQ(alone->ResolveAssetURI(TqString("a.png"), &asset, &inside), kResultCannotResolve);
}

TEST_F(JobBagPackageTest, OpenFromCacheWorksOnTheExplodedCopy) {
  const fs::path local = dir() / "edit";
  WriteFile(bag_ / "Manifest.fvjb", kManifest);
  // Five is the length of "proof". The two manifests differ in the role alone, so the role tells
  // which one was read.
  WriteFile(local / "Manifest.fvjb", std::string(kManifest).replace(
                                         std::string(kManifest).find("proof"), 5, "edited"));
  WriteFile(local / "a.png", "a");
  // The manager is shared by the whole process. It is destroyed here to drop earlier
  // registrations, and again at the end so that later tests do not meet this one.
  JobBagCacheManager::DestroyInstance();
  ASSERT_EQ(JobBagCacheManager::GetInstance()->AddOpenJobBag(
                FileURI(bag_), TqFile(vendra::tqs::UTF8ToTqString(local.string()))),
            kResultOk);

  SmartPtr<JobBag> jobBag = JobBag::Open(FileURI(bag_), kOpenFromCache);
  ASSERT_TRUE(jobBag);
  EXPECT_EQ(jobBag->GetRole(), TqString("edited"));
  TqFile folder;
  ASSERT_TRUE(jobBag->GetLocalFolder(&folder));
  EXPECT_EQ(folder.GetUTF8Path(), local.string());
  // The location is the package it came from; assets resolve in the copy.
  URI location;
  uint32_t kind = 99;
  ASSERT_TRUE(jobBag->GetLocation(&location, &kind));
  EXPECT_EQ(location, FileURI(bag_));
  EXPECT_EQ(kind, kLocationPackage);
  URI asset;
  ASSERT_EQ(jobBag->ResolveAssetURI(TqString("a.png"), &asset, nullptr), kResultOk);
  EXPECT_EQ(asset, FileURI(local / "a.png"));
  EXPECT_TRUE(jobBag->Contains(FileURI(local / "a.png"), nullptr));

  ASSERT_EQ(jobBag->SetRole(TqString("saved")), kResultOk);
  EXPECT_NE(ReadFile(local / "Manifest.fvjb").find("role=\"saved\""), std::string::npos);
  // The change was saved into the local copy; the manifest in the package must stay the same byte
  // for byte.
  EXPECT_EQ(ReadFile(bag_ / "Manifest.fvjb"), kManifest);

  // With flags of 0 the registered copy is passed over, although it is still registered.
  SmartPtr<JobBag> packaged = JobBag::Open(FileURI(bag_), 0);
  ASSERT_TRUE(packaged);
  EXPECT_EQ(packaged->GetRole(), TqString("proof"));
  EXPECT_FALSE(packaged->GetLocalFolder(nullptr));
  JobBagCacheManager::DestroyInstance();
}

TEST_F(JobBagPackageTest, CreateWritesAnEmptyManifest) {
  const fs::path file = bag_ / "Manifest.fvjb";
  SmartPtr<JobBag> jobBag = JobBag::Create(FileURI(file), 0);
  ASSERT_TRUE(jobBag);
  EXPECT_TRUE(jobBag->IsValid());
  // Compares the exact bytes, including the \r\n line ends and the closing tag on a line of its
  // own.
  EXPECT_EQ(ReadFile(file),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<?vfd JobBagVersion=\"1.0\" Creator=\"Folvane 7.0\"?>\r\n"
            "<JobBag xmlns=\"" + std::string(kJobBagNamespaceURI) + "\">\r\n"
            "</JobBag>\r\n");
  ASSERT_TRUE(jobBag->GetPackage());
  URI location;
  uint32_t kind = 99;
  ASSERT_TRUE(jobBag->GetLocation(&location, &kind));
  EXPECT_EQ(location, FileURI(file));
  // The kind follows from the URI given, a manifest file, even though the job bag has a package
  // for the folder around it.
  EXPECT_EQ(kind, kLocationManifest);
  ASSERT_EQ(jobBag->SetRole(TqString("r")), kResultOk);
  EXPECT_NE(ReadFile(file).find("role=\"r\""), std::string::npos);

  // The folder "only" does not exist yet, so Create has to make it along with the file.
  const fs::path bare = dir() / "only" / "job.fvjb";
  SmartPtr<JobBag> manifestOnly = JobBag::Create(FileURI(bare), kCreateNoPackage);
  ASSERT_TRUE(manifestOnly);
  EXPECT_FALSE(manifestOnly->GetPackage());
  EXPECT_TRUE(fs::is_regular_file(bare));
  EXPECT_EQ(fs::directory_iterator(dir() / "only")->path().filename(), "job.fvjb");
  // Without a base, nothing counts as inside.
  EXPECT_FALSE(manifestOnly->Contains(FileURI(dir() / "only" / "x.png"), nullptr));

  EXPECT_FALSE(JobBag::Create(URI(std::string("http://h/job.fvjb")), 0));
}

// A folder's manifest spelled in another case ("manifest.fvjb", as a system
// that ignores case may leave it) is the one a change is saved into: a
// second "Manifest.fvjb" beside it would leave two manifests, of which a
// reopen reads whichever the folder lists first.
TEST_F(JobBagPackageTest, ASaveReplacesAManifestSpelledInAnotherCase) {
  WriteFile(bag_ / "manifest.fvjb", kManifest);
  SmartPtr<JobBag> jobBag = JobBag::Open(FileURI(bag_), 0);
  ASSERT_TRUE(jobBag);
  ASSERT_EQ(jobBag->SetRole(TqString("saved")), kResultOk);
  EXPECT_FALSE(fs::exists(bag_ / "Manifest.fvjb"));
  EXPECT_NE(ReadFile(bag_ / "manifest.fvjb").find("role=\"saved\""), std::string::npos);
  // Reopening shows that the file found under the other spelling is the one that was saved.
  SmartPtr<JobBag> reopened = JobBag::Open(FileURI(bag_), 0);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->GetRole(), TqString("saved"));
}

// A job bag created as a single package file is the package it made: the
// same as that file opened, and never written over with a bare manifest.
TEST_F(JobBagPackageTest, CreateAsAPackageFileOpensThePackageItMade) {
  const fs::path file = dir() / "new.ucf";
  SmartPtr<JobBag> created = JobBag::Create(FileURI(file), kCreateUcf);
  ASSERT_TRUE(created);
  SmartPtr<JobBag> opened = JobBag::Open(FileURI(file), 0);
  ASSERT_TRUE(opened);
  // The same checks run on both objects, since creating and opening must give the same result. The
  // smart pointers above keep the objects alive while the loop uses raw pointers.
  for (JobBag* jobBag : {created.Get(), opened.Get()}) {
    EXPECT_TRUE(jobBag->IsValid());
    ASSERT_TRUE(jobBag->GetPackage());
    EXPECT_TRUE(jobBag->GetPackage()->IsUcf());
    EXPECT_TRUE(jobBag->GetPackage()->Exists(TqPath(TqString("Manifest.fvjb"), vendra::tqs::kTqPathSlash)));
    URI location;
    uint32_t kind = 99;
    ASSERT_TRUE(jobBag->GetLocation(&location, &kind));
    EXPECT_EQ(location, FileURI(file));
    EXPECT_EQ(kind, kLocationPackage);
  }
  const std::string before = ReadFile(file);
  // A single-file package made this way refuses the change. Comparing the bytes before and after
  // shows that the failed save left the file alone.
  EXPECT_TRUE(created->SetRole(TqString("r")).Failed());
  EXPECT_EQ(ReadFile(file), before);
}

}  // namespace
}  // namespace zeblib
