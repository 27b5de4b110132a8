// ExplodeForEdit and Package through the cache: what the resolvers decide,
// how outside assets are collected, and that a failed step never costs the
// edited folder, its cache entry or a stray temporary file.
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/zeblib/ExplodeTestSupport.h"
#include "tests/zeblib/JobBagTestSupport.h"
#include "tests/zeblib/ZipTestSupport.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagCacheManagerImpl.h"
#include "zeblib/PackageWriter.h"
#include "zeblib/StreamFactories.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;
using vendra::tqs::TqString;

namespace {

namespace fs = std::filesystem;
using testsupport::Assets;
using testsupport::EntryPath;
using testsupport::FileOf;
using testsupport::FileURI;
using testsupport::LambdaConflictResolver;
using testsupport::LambdaLocationResolver;
using testsupport::ListTree;
using testsupport::ManifestText;
using testsupport::PathText;
using testsupport::ReadFile;
using testsupport::Text;
using testsupport::WriteFile;
using Tree = std::map<std::string, std::string>;

class CacheTestBase : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    JobBagCacheManager::DestroyInstance();  // the next one lives under this test's data folder
    cache_ = static_cast<JobBagCacheManagerImpl*>(JobBagCacheManager::GetInstance());
    bag_ = dir() / "bag";
  }
  void TearDown() override {
    JobBagCacheManager::DestroyInstance();
    TempDirTest::TearDown();
  }

  // A folder job bag with `files` beside its manifest.
  SmartPtr<JobBag> MakeBag(const std::string& manifest, const Tree& files) {
    WriteFile(bag_ / "Manifest.fvjb", manifest);
    for (const auto& [name, content] : files) WriteFile(bag_ / name, content);
    return JobBag::Open(FileURI(bag_), 0);
  }

  size_t TempFileCount() const { return ListTree(TmpDir()).size(); }

  // Packaging `bag` as a folder and as UCF and exploding it all fail, and
  // none leaves a manifest, a package or a temporary file behind.
  void ExpectEveryCopyFails(JobBag* bag) {
    const fs::path base = dir() / "out";
    fs::remove_all(base);
    PackageOptions options;
    EXPECT_EQ(cache_->Package(bag, FileURI(base / "folder"), options, nullptr), kResultFailed);
    EXPECT_FALSE(fs::exists(base / "folder" / "Manifest.fvjb"));
    options.ucf = true;
    EXPECT_EQ(cache_->Package(bag, FileURI(base / "job.ucf"), options, nullptr), kResultFailed);
    EXPECT_FALSE(fs::exists(base / "job.ucf"));
    EXPECT_EQ(TempFileCount(), 0u);
    EXPECT_EQ(cache_->ExplodeForEdit(bag, FileOf(base / "edit"), nullptr, nullptr, nullptr, false), kResultFailed);
    EXPECT_FALSE(fs::exists(base / "edit" / "Manifest.fvjb"));
  }

  // A folder job bag with one file, exploded into `edit` and registered;
  // the job bag opened from the cache.
  SmartPtr<JobBag> ExplodeRegistered(const fs::path& edit) {
    SmartPtr<JobBag> bag = MakeBag(ManifestText({}), {{"a.txt", "a"}});
    SmartPtr<JobBag> opened;
    EXPECT_TRUE(bag);
    if (bag) {
      EXPECT_EQ(cache_->ExplodeForEdit(bag.Get(), FileOf(edit), &opened, nullptr, nullptr, true), kResultOk);
    }
    EXPECT_TRUE(opened);
    return opened;
  }

  JobBagCacheManagerImpl* cache_ = nullptr;
  fs::path bag_;
};

using ExplodeForEditTest = CacheTestBase;

TEST_F(ExplodeForEditTest, RegistersTheCopyAndOpensItFromTheCacheFromThenOn) {
  SmartPtr<JobBag> bag = MakeBag(ManifestText({{"a", "assets/a.png"}}, "proof"), {{"assets/a.png", "A"}});
  ASSERT_TRUE(bag);
  fs::path edit = dir() / "edit";
  SmartPtr<JobBag> opened;
  ASSERT_EQ(cache_->ExplodeForEdit(bag.Get(), FileOf(edit), &opened, nullptr, nullptr, true), kResultOk);
  EXPECT_EQ(ReadFile(edit / "assets" / "a.png"), "A");
  ASSERT_EQ(cache_->GetOpenJobBagCount(), 1u);
  URI package;
  TqFile local;
  ASSERT_TRUE(cache_->GetOpenJobBag(0, package, local));
  EXPECT_EQ(package, FileURI(bag_));
  EXPECT_EQ(local, FileOf(edit));

  ASSERT_TRUE(opened);
  TqFile folder;
  ASSERT_TRUE(opened->GetLocalFolder(&folder));
  EXPECT_EQ(folder, FileOf(edit));
  EXPECT_EQ(Text(opened->GetRole()), "proof");

  // Registered already: nothing is exploded, whatever folder is given.
  fs::path other = dir() / "other";
  SmartPtr<JobBag> again;
  ASSERT_EQ(cache_->ExplodeForEdit(bag.Get(), FileOf(other), &again, nullptr, nullptr, true), kResultOk);
  EXPECT_FALSE(fs::exists(other));
  ASSERT_TRUE(again);
  ASSERT_TRUE(again->GetLocalFolder(&folder));
  EXPECT_EQ(folder, FileOf(edit));
}

struct ResolverCase {
  const char* name;
  bool skipAll;
  bool conflictResolver;
  Result result;
  Tree tree;  // besides Manifest.fvjb
  bool registered;
};

TEST_F(ExplodeForEditTest, ResolverAnswersAsATable) {
  const Tree files = {{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}};
  const Tree existing = {{"a.txt", "old a"}, {"b.txt", "old b"}, {"c.txt", "old c"}};
  const std::vector<ResolverCase> cases = {
      {"skip every entry", true, false, kResultOk, existing, true},
      {"stop at the first conflict", false, true, kResultCancelled, existing, false},
      {"no conflict resolver overwrites", false, false, kResultOk, files, true},
  };
  SmartPtr<JobBag> bag = MakeBag(ManifestText({}), files);
  ASSERT_TRUE(bag);
  int n = 0;
  for (const ResolverCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path edit = dir() / ("edit" + std::to_string(n++));
    for (const auto& [name, content] : existing) WriteFile(edit / name, content);
    LambdaLocationResolver skip([](const std::string&, const std::string&, const TqFile&, TqFile&) {
      return kExplodeLocationSkip;
    });
    LambdaConflictResolver stop([](const std::string&, TqFile&) { return kConflictStop; });
    SmartPtr<JobBag> opened;
    EXPECT_EQ(cache_->ExplodeForEdit(bag.Get(), FileOf(edit), &opened, c.skipAll ? &skip : nullptr,
                                     c.conflictResolver ? &stop : nullptr, true),
              c.result);
    Tree tree = ListTree(edit);
    // A stopped explode leaves no manifest: the folder is no job bag.
    EXPECT_EQ(tree.erase("Manifest.fvjb"), c.result.IsOk() ? 1u : 0u);
    EXPECT_EQ(tree, c.tree);
    EXPECT_EQ(cache_->FindOpenJobBag(FileURI(bag_), nullptr), c.registered);
    EXPECT_EQ(static_cast<bool>(opened), c.result.IsOk());
    if (c.registered) {
      ASSERT_EQ(cache_->RemoveOpenJobBag(FileURI(bag_)), kResultOk);
    }
  }
}

TEST_F(ExplodeForEditTest, ArgumentsThatCannotBeExploded) {
  SmartPtr<JobBag> bag = MakeBag(ManifestText({}), {{"a.txt", "a"}});
  ASSERT_TRUE(bag);
  SmartPtr<JobBag> opened = bag;
  EXPECT_EQ(cache_->ExplodeForEdit(nullptr, FileOf(dir() / "e"), &opened, nullptr, nullptr, true), kResultFailed);
  EXPECT_FALSE(opened);

  // Reading and writing one folder would truncate every file.
  for (const fs::path& dest : {bag_, bag_ / "inside", dir()}) {
    EXPECT_EQ(cache_->ExplodeForEdit(bag.Get(), FileOf(dest), &opened, nullptr, nullptr, true),
              kResultInvalidArgument)
        << dest;
  }
  EXPECT_EQ(ReadFile(bag_ / "a.txt"), "a");
  EXPECT_EQ(cache_->GetOpenJobBagCount(), 0u);

  SmartPtr<JobBag> loose = JobBag::Create(FileURI(dir() / "loose.fvjb"), kCreateNoPackage);
  ASSERT_TRUE(loose);
  opened = bag;
  EXPECT_EQ(cache_->ExplodeForEdit(loose.Get(), FileOf(dir() / "e"), &opened, nullptr, nullptr, true), kResultOk);
  EXPECT_FALSE(opened);
  EXPECT_FALSE(fs::exists(dir() / "e"));
}

// Answers from a list, then always the last one; records the statuses asked.
class ScriptedPackageResolver : public PackageLocationResolver {
 public:
  explicit ScriptedPackageResolver(std::vector<std::pair<bool, std::string>> answers) : answers_(std::move(answers)) {}
  bool ResolveLocation(int32_t status, const TqString&, const URI&, const TqPath& proposed, TqPath& out) override {
    statuses.push_back(status);
    proposals.push_back(PathText(proposed));
    const auto& answer = answers_[std::min(next_++, answers_.size() - 1)];
    if (!answer.second.empty()) out = EntryPath(answer.second);
    return answer.first;
  }
  std::vector<int32_t> statuses;
  std::vector<std::string> proposals;

 private:
  std::vector<std::pair<bool, std::string>> answers_;
  size_t next_ = 0;
};

using PackageTest = CacheTestBase;

TEST_F(PackageTest, OutsideAssetsAreCollectedUnderClashFreeNames) {
  std::vector<std::pair<std::string, std::string>> assets = {{"in", "assets/x.png"}};
  for (const char* folder : {"f1", "f2", "f3"}) {
    WriteFile(dir() / folder / "a.png", folder);
    assets.push_back({std::string("a-") + folder, FileURI(dir() / folder / "a.png").ToString()});
  }
  for (const char* folder : {"r1", "r2"}) {
    WriteFile(dir() / folder / "README", folder);
    assets.push_back({std::string("readme-") + folder, FileURI(dir() / folder / "README").ToString()});
  }
  std::string manifest = ManifestText(assets);
  SmartPtr<JobBag> bag = MakeBag(manifest, {{"assets/x.png", "X"}, {"External/A.png", "inside"}});
  ASSERT_TRUE(bag);
  std::vector<std::string> before = Assets(*bag);

  PackageOptions options;
  options.collectExternalAssets = true;
  fs::path out = dir() / "out";
  ASSERT_EQ(cache_->Package(bag.Get(), FileURI(out), options, nullptr), kResultOk);
  Tree tree = ListTree(out);
  tree.erase("Manifest.fvjb");
  // The package's own "External" takes the collected files: a second folder
  // "external" beside it would be one folder to every lookup.
  EXPECT_EQ(tree, (Tree{{"assets", "<dir>"}, {"assets/x.png", "X"}, {"External", "<dir>"},
                        {"External/A.png", "inside"}, {"External/a2.png", "f1"}, {"External/a3.png", "f2"},
                        {"External/a4.png", "f3"}, {"External/README", "r1"}, {"External/README2", "r2"}}));
  SmartPtr<JobBag> packaged = JobBag::Open(FileURI(out), 0);
  ASSERT_TRUE(packaged);
  EXPECT_EQ(Assets(*packaged),
            (std::vector<std::string>{"in=assets/x.png[]", "a-f1=External/a2.png[]", "a-f2=External/a3.png[]",
                                      "a-f3=External/a4.png[]", "readme-r1=External/README[]",
                                      "readme-r2=External/README2[]"}));
  EXPECT_EQ(ReadFile(bag_ / "Manifest.fvjb"), manifest);
  EXPECT_EQ(Assets(*bag), before);

  // Without collecting, outside assets keep their references.
  options.collectExternalAssets = false;
  ASSERT_EQ(cache_->Package(bag.Get(), FileURI(dir() / "plain"), options, nullptr), kResultOk);
  EXPECT_FALSE(fs::exists(dir() / "plain" / "external"));
  SmartPtr<JobBag> plain = JobBag::Open(FileURI(dir() / "plain"), 0);
  ASSERT_TRUE(plain);
  EXPECT_EQ(Assets(*plain), before);
}

TEST_F(PackageTest, ResolverAnswersAreCheckedAndAskedABoundedNumberOfTimes) {
  WriteFile(dir() / "o1" / "a.png", "1");
  WriteFile(dir() / "o2" / "b.png", "2");
  SmartPtr<JobBag> bag = MakeBag(ManifestText({{"one", FileURI(dir() / "o1" / "a.png").ToString()},
                                               {"two", FileURI(dir() / "o2" / "b.png").ToString()}}),
                                 {{"taken.png", "t"}});
  ASSERT_TRUE(bag);
  PackageOptions options;
  options.collectExternalAssets = true;
  // One: empty, then a path that climbs out, then one in use, then a good one.
  // Two: always an empty path, so its proposal stands in the end.
  ScriptedPackageResolver resolver(
      {{true, ""}, {true, "../escape.png"}, {true, "TAKEN.png"}, {true, "docs/pic.png"}, {true, ""}});
  fs::path out = dir() / "out";
  ASSERT_EQ(cache_->Package(bag.Get(), FileURI(out), options, &resolver), kResultOk);
  ASSERT_GT(resolver.statuses.size(), 5u);
  EXPECT_EQ(std::vector<int32_t>(resolver.statuses.begin(), resolver.statuses.begin() + 6),
            (std::vector<int32_t>{0, 1, 2, 2, 0, 1}));
  EXPECT_EQ(resolver.proposals[0], "external/a.png");
  EXPECT_EQ(resolver.statuses.size(), 4u + 1000u);
  EXPECT_EQ(ReadFile(out / "docs" / "pic.png"), "1");
  EXPECT_EQ(ReadFile(out / "external" / "b.png"), "2");
  EXPECT_FALSE(fs::exists(dir() / "escape.png"));
}

TEST_F(PackageTest, RefusalsAndFailures) {
  SmartPtr<JobBag> bag = MakeBag(ManifestText({{"a", "a.txt"}}), {{"a.txt", "a"}});
  ASSERT_TRUE(bag);
  PackageOptions options;
  EXPECT_EQ(cache_->Package(nullptr, FileURI(dir() / "x"), options, nullptr), kResultFailed);
  for (const fs::path& dest : {bag_, bag_ / "inside", dir()}) {
    EXPECT_EQ(cache_->Package(bag.Get(), FileURI(dest), options, nullptr), kResultInvalidArgument) << dest;
  }
  EXPECT_EQ(ReadFile(bag_ / "a.txt"), "a");
  EXPECT_FALSE(fs::exists(bag_ / "inside"));

  options.collectExternalAssets = true;
  SmartPtr<JobBag> remote = MakeBag(ManifestText({{"r", "http://example.com/r.png"}}), {});
  ASSERT_TRUE(remote);
  EXPECT_EQ(cache_->Package(remote.Get(), FileURI(dir() / "r"), options, nullptr), kResultFailed);
  SmartPtr<JobBag> device = MakeBag(ManifestText({{"z", "file:///dev/zero"}}), {});
  ASSERT_TRUE(device);
  EXPECT_EQ(cache_->Package(device.Get(), FileURI(dir() / "z"), options, nullptr), kResultIOError);
}

// A folder on a case-sensitive disk may hold names that differ only in
// case; every lookup in a job bag would find one of them for both. Packaging
// refuses them. Exploding takes folders that differ only in case into one,
// but of two such files it can write only one, so it fails, with no
// manifest.
TEST_F(PackageTest, NamesThatDifferOnlyInCaseAreRefusedNotDropped) {
  const struct {
    const char* label;
    Tree files;
    Result exploded;
    Tree edit;  // what the explode writes, besides the manifest when it succeeds
  } cases[] = {
      {"files", {{"assets/A.txt", "upper"}, {"assets/a.txt", "lower"}}, kResultFailed, {}},
      {"folders",
       {{"assets/Dir/x.txt", "x"}, {"assets/dir/y.txt", "y"}},
       kResultOk,
       {{"assets", "<dir>"}, {"assets/dir", "<dir>"}, {"assets/dir/x.txt", "x"}, {"assets/dir/y.txt", "y"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(bag_);
    std::vector<std::pair<std::string, std::string>> assets;
    for (const auto& [name, content] : c.files) assets.push_back({content, name});
    SmartPtr<JobBag> bag = MakeBag(ManifestText(assets), c.files);
    ASSERT_TRUE(bag);
    const fs::path base = dir() / c.label;
    PackageOptions options;
    EXPECT_EQ(cache_->Package(bag.Get(), FileURI(base / "folder"), options, nullptr), kResultInvalidArgument);
    options.ucf = true;
    EXPECT_EQ(cache_->Package(bag.Get(), FileURI(base / "job.ucf"), options, nullptr), kResultInvalidArgument);
    EXPECT_FALSE(fs::exists(base / "job.ucf"));
    EXPECT_EQ(TempFileCount(), 0u);
    EXPECT_EQ(cache_->ExplodeForEdit(bag.Get(), FileOf(base / "edit"), nullptr, nullptr, nullptr, false),
              c.exploded);
    Tree edit = ListTree(base / "edit");
    EXPECT_EQ(edit.erase("Manifest.fvjb"), c.exploded.IsOk() ? 1u : 0u);
    if (c.exploded.IsOk()) {
      // One folder, spelled as the folder listed first spells it.
      Tree folded;
      for (const auto& [name, content] : edit) {
        std::string lower = name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        folded[lower] = content;
      }
      EXPECT_EQ(folded, c.edit);
      EXPECT_EQ(edit.size(), c.edit.size());
    } else {
      // The folder lists one of the two first; that one is written.
      EXPECT_EQ(edit.size(), 2u);
      EXPECT_TRUE(edit.count("assets/A.txt") + edit.count("assets/a.txt") == 1u);
    }
    for (const auto& [name, content] : c.files) EXPECT_EQ(ReadFile(bag_ / name), content);
  }
}

// A folder may hold names that no package entry can carry (a trailing dot
// or a backslash, which other systems cannot keep apart, a control
// character). The tree leaves them out; packaging such a folder fails
// before anything is written instead of dropping them, as exploding does.
TEST_F(PackageTest, NamesThePackageCannotCarryFailThePackageNotDropped) {
  for (const std::string odd : {"draft.", "back\\slash.txt", "tab\tname.txt", "new\nline.txt"}) {
    SCOPED_TRACE(odd);
    fs::remove_all(bag_);
    std::string listed = odd;  // as the manifest must write it for the newline to survive reading
    if (size_t at = listed.find('\n'); at != std::string::npos) listed.replace(at, 1, "&#10;");
    SmartPtr<JobBag> bag =
        MakeBag(ManifestText({{"odd", listed}, {"ok", "ok.txt"}}), {{odd, "odd"}, {"ok.txt", "ok"}});
    ASSERT_TRUE(bag);
    ExpectEveryCopyFails(bag.Get());
    EXPECT_EQ(ReadFile(bag_ / odd), "odd");
  }
}

// A manifest spelled in another case ("manifest.fvjb", as a system that
// ignores case may leave it) opens as the manifest; packaging takes it as
// that too, and the package holds one manifest, written anew.
TEST_F(PackageTest, AManifestSpelledInAnotherCaseIsReplacedNotCopied) {
  WriteFile(bag_ / "manifest.fvjb", ManifestText({{"a", "a.txt"}}, "old"));
  WriteFile(bag_ / "a.txt", "a");
  SmartPtr<JobBag> bag = JobBag::Open(FileURI(bag_), 0);
  ASSERT_TRUE(bag);
  PackageOptions options;
  ASSERT_EQ(cache_->Package(bag.Get(), FileURI(dir() / "folder"), options, nullptr), kResultOk);
  EXPECT_EQ(ListTree(dir() / "folder").size(), 2u);
  options.ucf = true;
  ASSERT_EQ(cache_->Package(bag.Get(), FileURI(dir() / "job.ucf"), options, nullptr), kResultOk);
  for (const fs::path& made : {dir() / "folder", dir() / "job.ucf"}) {
    SCOPED_TRACE(made.string());
    SmartPtr<JobBag> packaged = JobBag::Open(FileURI(made), 0);
    ASSERT_TRUE(packaged);
    EXPECT_EQ(packaged->GetRole(), TqString("old"));
    EXPECT_EQ(packaged->GetPackage()->GetChildCount(TqPath()), 2u);
    EXPECT_EQ(Assets(*packaged), (std::vector<std::string>{"a=a.txt[]"}));
  }
}

// A job bag's asset that is a symbolic link, to a file inside the folder or
// outside it, is never followed; the package that would lack it fails
// instead of listing an asset it does not carry.
TEST_F(PackageTest, AnAssetThatIsALinkFailsThePackageNotDropped) {
  WriteFile(dir() / "outside.txt", "secret");
  for (const fs::path& target : {fs::path("real.txt"), dir() / "outside.txt"}) {
    SCOPED_TRACE(target.string());
    fs::remove_all(bag_);
    fs::create_directories(bag_);
    fs::create_symlink(target, bag_ / "link.txt");
    SmartPtr<JobBag> bag = MakeBag(ManifestText({{"l", "link.txt"}, {"r", "real.txt"}}), {{"real.txt", "real"}});
    ASSERT_TRUE(bag);
    ExpectEveryCopyFails(bag.Get());
    EXPECT_TRUE(fs::is_symlink(bag_ / "link.txt"));
  }
}

// A package made elsewhere may hold a file "a" beside "a/b"; a folder cannot
// hold both, and the job bag's tree shows only the folder. The file is not
// dropped in silence: exploding and packaging fail.
TEST_F(PackageTest, AFileBesideAFolderOfItsNameFailsTheExplodeAndThePackage) {
  ziptest::RawArchive archive;
  archive.Add("mimetype", "application/x-test");
  archive.Add("Manifest.fvjb", ManifestText({{"a", "a"}}));
  archive.Add("a", "file a");
  archive.Add("a/b", "file b", 8);
  const fs::path odd = dir() / "odd.ucf";
  WriteFile(odd, archive.Build());
  SmartPtr<JobBag> bag = JobBag::Open(FileURI(odd), 0);
  ASSERT_TRUE(bag);
  EXPECT_EQ(cache_->ExplodeForEdit(bag.Get(), FileOf(dir() / "edit"), nullptr, nullptr, nullptr, false),
            kResultFailed);
  EXPECT_FALSE(fs::exists(dir() / "edit" / "Manifest.fvjb"));
  PackageOptions options;
  EXPECT_EQ(cache_->Package(bag.Get(), FileURI(dir() / "folder"), options, nullptr), kResultFailed);
  options.ucf = true;
  EXPECT_EQ(cache_->Package(bag.Get(), FileURI(dir() / "again.ucf"), options, nullptr), kResultFailed);
  EXPECT_FALSE(fs::exists(dir() / "again.ucf"));
}

// A folder of the job bag that cannot be read fails the package: its files
// are not left out as if it were empty.
TEST_F(PackageTest, AnUnreadableFolderFailsThePackage) {
  SmartPtr<JobBag> bag = MakeBag(ManifestText({{"b", "locked/b.txt"}}), {{"a.txt", "a"}, {"locked/b.txt", "b"}});
  ASSERT_TRUE(bag);
  fs::permissions(bag_ / "locked", fs::perms::none);
  PackageOptions options;
  options.ucf = true;
  Result packaged;
  {
    testsupport::ScopedOwnerRightsOnly bound;
    SmartPtr<JobBag> reopened = JobBag::Open(FileURI(bag_), 0);
    ASSERT_TRUE(reopened);
    packaged = cache_->Package(reopened.Get(), FileURI(dir() / "job.ucf"), options, nullptr);
  }
  fs::permissions(bag_ / "locked", fs::perms::owner_all);
  EXPECT_EQ(packaged, kResultFailed);
  EXPECT_FALSE(fs::exists(dir() / "job.ucf"));
  EXPECT_EQ(TempFileCount(), 0u);
}

// A crash while the manifest was being replaced left its temporary file in
// the job bag's folder; a package made from it does not carry it.
TEST_F(PackageTest, TheLibrarysOwnTemporaryFilesStayBehind) {
  SmartPtr<JobBag> bag =
      MakeBag(ManifestText({{"a", "a.txt"}}), {{"a.txt", "a"}, {".Manifest.fvjb.zeb-Ab12Cd", "<half a manifest"}});
  ASSERT_TRUE(bag);
  const fs::path out = dir() / "out";
  ASSERT_EQ(cache_->Package(bag.Get(), FileURI(out), PackageOptions{}, nullptr), kResultOk);
  Tree tree = ListTree(out);
  tree.erase("Manifest.fvjb");
  EXPECT_EQ(tree, (Tree{{"a.txt", "a"}}));
}

TEST_F(PackageTest, ForgettingDropsTheEntryAndDeletesOnlyTheRegisteredFolder) {
  fs::path edit = dir() / "edit";
  SmartPtr<JobBag> opened = ExplodeRegistered(edit);
  ASSERT_TRUE(opened);
  fs::create_directories(dir() / "elsewhere");
  fs::create_directory_symlink(dir() / "elsewhere", edit / "link");
  WriteFile(dir() / "elsewhere" / "keep.txt", "k");

  PackageOptions options;
  options.forgetOpenJobBag = true;
  options.deleteLocalFolder = true;
  ASSERT_EQ(cache_->Package(opened.Get(), FileURI(dir() / "out"), options, nullptr), kResultOk);
  EXPECT_EQ(ReadFile(dir() / "out" / "a.txt"), "a");
  EXPECT_EQ(cache_->GetOpenJobBagCount(), 0u);
  EXPECT_FALSE(fs::exists(edit));
  EXPECT_EQ(ReadFile(dir() / "elsewhere" / "keep.txt"), "k") << "links are removed, never followed";

  // A registered folder that holds the package it came from is never deleted.
  fs::path nest = dir() / "nest";
  WriteFile(nest / "inner" / "Manifest.fvjb", ManifestText({}));
  SmartPtr<JobBag> inner = JobBag::Open(FileURI(nest / "inner"), 0);
  ASSERT_TRUE(inner);
  ASSERT_EQ(cache_->AddOpenJobBag(FileURI(nest / "inner"), FileOf(nest)), kResultOk);
  SmartPtr<JobBag> fromCache = JobBag::Open(FileURI(nest / "inner"), kOpenFromCache);
  ASSERT_TRUE(fromCache);
  EXPECT_EQ(cache_->Package(fromCache.Get(), FileURI(dir() / "out3"), options, nullptr), kResultFailed);
  EXPECT_TRUE(fs::exists(nest / "inner" / "Manifest.fvjb"));

  // Not registered: nothing to forget, which is no failure; the job bag's
  // own folder is not an explode target and stays.
  SmartPtr<JobBag> bag = JobBag::Open(FileURI(bag_), 0);
  ASSERT_TRUE(bag);
  ASSERT_EQ(cache_->Package(bag.Get(), FileURI(dir() / "out2"), options, nullptr), kResultOk);
  EXPECT_EQ(ReadFile(bag_ / "a.txt"), "a");
}

// A single-file package whose "format" is entry names and data, one after
// another: enough to see where Package puts the file and what it leaves.
class ConcatWriter : public PackageWriter {
 public:
  Result Create(const URI& uri, const TqString&) override {
    file_ = CreateOutputStreamForURI(uri);
    return file_ ? kResultOk : kResultNoStream;
  }
  SmartPtr<OutputStream> OpenOutputStream(const TqPath& path, bool, const EntryInfo*) override {
    std::string name = PathText(path) + "\n";
    file_->Write(name.data(), static_cast<uint32_t>(name.size()));
    return file_;
  }
  void Abort() override {}
  Result RemoveEntry(const TqPath&) override { return kResultFailed; }
  Result Commit() override {
    file_.Reset();
    return kResultOk;
  }

 private:
  SmartPtr<OutputStream> file_;
};

class ConcatCache : public JobBagCacheManagerImpl {
 public:
  using JobBagCacheManagerImpl::JobBagCacheManagerImpl;

 protected:
  PackageWriter* CreateFilePackageWriter() override { return new ConcatWriter(); }
};

TEST_F(PackageTest, SingleFileIsMovedIntoPlaceBeforeTheCopyIsForgotten) {
  fs::path edit = dir() / "edit";
  SmartPtr<JobBag> opened = ExplodeRegistered(edit);
  ASSERT_TRUE(opened);
  ConcatCache cache(cache_->GetCacheFile());
  size_t temps = TempFileCount();

  PackageOptions options;
  options.ucf = true;
  options.forgetOpenJobBag = true;
  options.deleteLocalFolder = true;
  // A folder stands where the file must go: the move fails, and the edited
  // folder, its entry and no temporary file are what is left.
  fs::create_directories(dir() / "blocked.ucf" / "x");
  EXPECT_EQ(cache.Package(opened.Get(), FileURI(dir() / "blocked.ucf"), options, nullptr), kResultFailed);
  EXPECT_EQ(ReadFile(edit / "a.txt"), "a");
  EXPECT_TRUE(cache.FindOpenJobBag(FileURI(bag_), nullptr));
  EXPECT_EQ(TempFileCount(), temps);

  WriteFile(dir() / "job.ucf", "old");
  ASSERT_EQ(cache.Package(opened.Get(), FileURI(dir() / "job.ucf"), options, nullptr), kResultOk);
  std::string packaged = ReadFile(dir() / "job.ucf");
  EXPECT_EQ(packaged.substr(0, 7), "a.txt\na") << "an existing file is replaced";
  EXPECT_NE(packaged.find("Manifest.fvjb\n<?xml"), std::string::npos);
  EXPECT_FALSE(cache.FindOpenJobBag(FileURI(bag_), nullptr));
  EXPECT_FALSE(fs::exists(edit));
  EXPECT_EQ(TempFileCount(), temps);
}

}  // namespace
}  // namespace zeblib
