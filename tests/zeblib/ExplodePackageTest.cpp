// Exploding a job-bag package into a folder and copying its entries into a
// package writer: what is written where, what is skipped, and that no entry
// name or link already in the destination leads a write outside it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/zeblib/ExplodeTestSupport.h"
#include "tests/zeblib/JobBagTestSupport.h"
#include "zeblib/DirectoryPackage.h"
#include "zeblib/ExplodePackage.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagImpl.h"
#include "zeblib/JobBagPackageImpl.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;
using vendra::tqs::TqString;

namespace {

namespace fs = std::filesystem;
using testsupport::EntryPath;
using testsupport::FileOf;
using testsupport::FileTimeOf;
using testsupport::FileURI;
using testsupport::FourCC;
using testsupport::LambdaConflictResolver;
using testsupport::LambdaLocationResolver;
using testsupport::ListTree;
using testsupport::ManifestText;
using testsupport::MemoryPackage;
using testsupport::ModifiedSeconds;
using testsupport::ReadFile;
using testsupport::WriteFile;
using Tree = std::map<std::string, std::string>;

// Runs explodes and copies from in-memory packages, or from one real folder, and checks the result
// code against what then lies on disk. The fixture fixes one destination below the temporary
// folder, and a test reopens the exploded manifest from there when the job bag itself matters.
// Local package subclasses inject read faults, and lambda resolvers supply the answers to location
// and conflict questions. Tests that look for stray writes list the tree around the destination
// before or after the call, so links and existing files must be in place before the explode
// starts.
class ExplodePackageTest : public testsupport::TempDirTest {
 protected:
  // Lies two levels below dir(), so a name such as "../x" would land in out/, still inside the
  // temporary folder where a listing can find it. Nothing creates it here; a test that needs it
  // beforehand makes it itself.
  fs::path Dest() const { return dir() / "out" / "dest"; }
  // Goes through the normal open path, so a missing or unreadable manifest shows up here. Callers
  // check the pointer with ASSERT_TRUE before using it.
  SmartPtr<JobBag> OpenExploded() {
    return JobBag::Open(FileURI(Dest() / "Manifest.fvjb"), 0);
  }
};

TEST_F(ExplodePackageTest, FolderPackageExplodesWithTimesAndCodesButNoNestedManifest) {
  fs::path bag = dir() / "bag";
  WriteFile(bag / "Manifest.fvjb", ManifestText({{"a1", "assets/a.png"}}, "proof"));
  WriteFile(bag / "assets" / "a.png", "PNG");
  // A manifest below the top level is a real file of the source folder, yet the expected tree
  // further down leaves it out while keeping its neighbours sub/x and sub/_x.
  WriteFile(bag / "sub" / "Manifest.fvjb", ManifestText({}));
  WriteFile(bag / "sub" / "x", "x");
  WriteFile(bag / "sub" / "_x", "shadow");
  // The two values are access and modification time. A time well in the past cannot be confused
  // with the moment of the explode, so equality later proves that the time was carried over.
  struct timeval times[2] = {{1200000000, 0}, {1200000000, 0}};
  ASSERT_EQ(utimes((bag / "assets" / "a.png").c_str(), times), 0);
  ASSERT_TRUE(FileOf(bag / "assets" / "a.png").SetAttribute(vendra::tqs::TqOSTypeAttribute::kType, FourCC("PNGf")));
  SmartPtr<JobBagPackageImpl> package = OpenJobBagPackage(FileURI(bag), EntryPath("Manifest.fvjb"));
  ASSERT_TRUE(package);

  ASSERT_EQ(ExplodePackage(package.Get(), FileOf(Dest()), nullptr, nullptr), kResultOk);
  Tree tree = ListTree(Dest());
  // The manifest is judged by reopening it below, not by its bytes, so it is taken out before the
  // exact comparison.
  tree.erase("Manifest.fvjb");
  EXPECT_EQ(tree, (Tree{{"assets", "<dir>"}, {"assets/a.png", "PNG"}, {"sub", "<dir>"}, {"sub/x", "x"},
                        {"sub/_x", "shadow"}}));
  EXPECT_EQ(ModifiedSeconds(Dest() / "assets" / "a.png"), 1200000000);
  uint32_t creator = 0, type = 0;
  // The out parameters come as creator, then type. Only the type was set on the source, so only
  // the type is compared.
  ASSERT_TRUE(FileOf(Dest() / "assets" / "a.png").GetAttributes(creator, type));
  EXPECT_EQ(type, FourCC("PNGf"));

  SmartPtr<JobBag> exploded = OpenExploded();
  ASSERT_TRUE(exploded);
  EXPECT_EQ(vendra::tqs::ToUTF8(exploded->GetRole()), "proof");
  TqString id, asset;
  ASSERT_TRUE(exploded->GetAsset(0, &id, &asset, nullptr));
  EXPECT_EQ(vendra::tqs::ToUTF8(asset), "assets/a.png");
}

TEST_F(ExplodePackageTest, UnreadableManifestStillGivesAManifestAndEveryFile) {
  MemoryPackage package;
  package.Add("Manifest.fvjb", "<not a manifest");
  package.Add("a.txt", "a");
  package.Add("deep/er/b.txt", "b");
  // A manifest that cannot be parsed is no reason to fail: the result is still kResultOk and the
  // entries are written as usual.
  ASSERT_EQ(ExplodePackage(&package, FileOf(Dest()), nullptr, nullptr), kResultOk);
  EXPECT_EQ(ReadFile(Dest() / "a.txt"), "a");
  EXPECT_EQ(ReadFile(Dest() / "deep" / "er" / "b.txt"), "b");
  SmartPtr<JobBag> exploded = OpenExploded();
  ASSERT_TRUE(exploded);
  // Zero assets shows that an empty, readable manifest stands in place of the broken text, which
  // would not have opened if it had been copied.
  EXPECT_EQ(exploded->GetAssetCount(), 0u);
}

TEST_F(ExplodePackageTest, EntryTimeAndCodesAreStampedButTimeZeroIsNot) {
  MemoryPackage package;
  package.Add("dated.txt", "d", EntryInfo{FileTimeOf(1300000000), FourCC("TEXT"), FourCC("ttxt")});
  package.Add("undated.txt", "u");
  ASSERT_EQ(ExplodePackage(&package, FileOf(Dest()), nullptr, nullptr), kResultOk);
  EXPECT_EQ(ModifiedSeconds(Dest() / "dated.txt"), 1300000000);
  // An entry added without info has time 0. Its file must keep the time at which it was written,
  // so the bound is a fixed moment in late 2023 and relies on the machine's clock being later than
  // that.
  EXPECT_GT(ModifiedSeconds(Dest() / "undated.txt"), 1700000000) << "never dated 1601 or 1901";
  uint32_t creator = 0, type = 0;
  ASSERT_TRUE(FileOf(Dest() / "dated.txt").GetAttributes(creator, type));
  // The info was built as time, type, creator, so "TEXT" must come back as type and "ttxt" as
  // creator; a swap of the two codes would fail here.
  EXPECT_EQ(type, FourCC("TEXT"));
  EXPECT_EQ(creator, FourCC("ttxt"));
}

// A refused name makes the whole explode report failure but does not stop it: good.txt comes after
// most of the refused names and must still be written.
TEST_F(ExplodePackageTest, HostileNamesAndLinksNeverLeadOutside) {
  fs::path outside = dir() / "out" / "outside";
  WriteFile(outside / "victim.txt", "keep");
  fs::create_directories(Dest());
  // The link leads out of the destination but stays in out/, so a write through it would change
  // the listing taken below.
  fs::create_directory_symlink(outside, Dest() / "linkdir");
  fs::create_symlink(outside / "victim.txt", Dest() / "linkfile.txt");
  fs::create_directories(Dest() / "inner");
  // This link resolves to a folder inside the destination, the one case where following a link is
  // expected.
  fs::create_directory_symlink(Dest() / "inner", Dest() / "innerlink");
  // A plain open of a FIFO for writing blocks until a reader comes, so an explode that opened it
  // would hang here instead of failing an expectation.
  ASSERT_EQ(mkfifo((Dest() / "fifo").c_str(), 0600), 0);
  // Taken after the links and the FIFO are in place, so that any difference later is the work of
  // the explode.
  Tree before = ListTree(dir() / "out");

  MemoryPackage package;
  // The escape in "ctl\x01name" ends after 01 because n is no hex digit. The name with a zero byte
  // is added separately with its length of 8, since a plain C string would end at "nul".
  for (const char* name : {"../x", "a/../../x", "a\\..\\b", "x/./y", "dot.", "ctl\x01name", "linkdir/victim.txt",
                           "linkfile.txt", "fifo", "innerlink/ok.txt", "/abs/ok.txt", "good.txt", "sub/good.txt"}) {
    package.Add(name, std::string("evil:") + name);
  }
  package.Add(std::string("nul\0name", 8), "evil");
  EXPECT_EQ(ExplodePackage(&package, FileOf(Dest()), nullptr, nullptr), kResultFailed);

  Tree after = ListTree(dir() / "out");
  // Whatever lies beside the destination must have been there before with the same content. A new
  // name is compared with "<new>" and so fails, and the message names it.
  for (const auto& [name, content] : after) {
    if (name.rfind("dest/", 0) != 0) {
      EXPECT_EQ(before.count(name) ? before.at(name) : "<new>", content) << name;
    }
  }
  EXPECT_EQ(ReadFile(outside / "victim.txt"), "keep");
  EXPECT_EQ(ListTree(outside).size(), 1u);
  EXPECT_EQ(after["dest/good.txt"], "evil:good.txt");
  EXPECT_EQ(after["dest/sub/good.txt"], "evil:sub/good.txt");
  EXPECT_EQ(after["dest/abs/ok.txt"], "evil:/abs/ok.txt") << "an absolute name stays below the destination";
  // The entry was called innerlink/ok.txt, but ListTree does not descend into links, so the file
  // shows up under the real folder.
  EXPECT_EQ(after["dest/inner/ok.txt"], "evil:innerlink/ok.txt") << "a link that stays inside is followed";
  // Both links and the FIFO must still be what they were: replacing one by a regular file would
  // also count as writing to a refused target.
  EXPECT_EQ(after["dest/linkfile.txt"], "<link>");
  EXPECT_EQ(after["dest/linkdir"], "<link>");
  EXPECT_EQ(after["dest/fifo"], "<special>");
  // Folders on the way to a refused name may be made, but stay empty.
  EXPECT_EQ(after["dest/a"], "<dir>");
  // For "x/./y" the walk makes x and is then refused at the dot component, so y appears neither in
  // x nor beside it.
  EXPECT_EQ(after["dest/x"], "<dir>");
  for (const char* absent : {"dest/b", "dest/y", "dest/x/y", "dest/dot.", "dest/a\\..\\b", "dest/ctl\x01name",
                             "dest/nul"}) {
    // Uses count() because a subscript would insert the absent name into the map and upset the
    // size check at the end.
    EXPECT_EQ(after.count(absent), 0u) << absent;
  }
  // The explode failed, so it wrote no manifest: the folder is no job bag.
  EXPECT_EQ(after.count("dest/Manifest.fvjb"), 0u);
  // Eight names stood in out/ before: dest, its two folder links, its file link, inner, the FIFO,
  // outside and victim.txt. Sixteen must stand there now, which catches any extra file that no
  // expectation above names.
  EXPECT_EQ(after.size(), before.size() + 8) << "a, x, abs, abs/ok.txt, good.txt, inner/ok.txt, sub, sub/good.txt";
}

TEST_F(ExplodePackageTest, FailedReadNeverTruncatesTheTarget) {
  class NoDataPackage : public MemoryPackage {
   public:
    // The entry is still listed and has its info, but its data cannot be opened, so the fault
    // appears only when the explode asks for the stream.
    SmartPtr<InputStream> OpenInputStream(const TqPath& path) override {
      return testsupport::PathText(path) == "a.txt" ? nullptr : MemoryPackage::OpenInputStream(path);
    }
  };
  NoDataPackage package;
  package.Add("a.txt", "new");
  WriteFile(Dest() / "a.txt", "precious");
  // The target is still whole after a missing stream only if the input is opened before the target
  // is touched; truncating first would lose "precious".
  EXPECT_EQ(ExplodePackage(&package, FileOf(Dest()), nullptr, nullptr), kResultNoStream);
  EXPECT_EQ(ReadFile(Dest() / "a.txt"), "precious");
}

// An explode cut short keeps the files it finished, but leaves no file under
// the name of the entry that failed (a file it would replace stays as it
// was) and no manifest: the folder does not open as a job bag.
TEST_F(ExplodePackageTest, AnExplodeCutShortLeavesNoDamagedFileAndNoManifest) {
  // Damaged data, found halfway through its entry, or a file the system
  // will not let grow (a full disk, a quota): both stop the copy.
  class DamagedPackage : public MemoryPackage {
   public:
    SmartPtr<InputStream> OpenInputStream(const TqPath& path) override {
      SmartPtr<InputStream> stream = MemoryPackage::OpenInputStream(path);
      if (stream && testsupport::PathText(path) == "b/damaged.bin") {
        // The cast holds because MemoryPackage::OpenInputStream makes a MemoryInputStream. The
        // fault is set at 5000 of 300000 bytes, so it strikes when the copy is already under way.
        static_cast<testsupport::MemoryInputStream*>(stream.Get())->FailAfter(5000);
      }
      return stream;
    }
  };
  // Large enough for both faults: beyond the 5000 bytes of the damaged stream and beyond the 65536
  // bytes of the size limit.
  const std::string big(300000, 'x');
  struct rlimit saved;
  // The limit holds for the whole process, so the old value is kept and put back after each case;
  // later cases and other tests write files too.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const struct {
    const char* name;
    const char* failing;  // the entry that fails
    bool damaged;         // else the file cannot grow past 64 KiB
    Result result;
  } cases[] = {
      {"damaged, new", "b/damaged.bin", true, kResultIOError},
      {"damaged, replacing", "b/damaged.bin", true, kResultIOError},
      {"file too large, new", "b/big.bin", false, kResultIOError},
      {"file too large, replacing", "b/big.bin", false, kResultIOError},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dest = dir() / ("dest" + std::to_string(n++));
    // The case name is more than a label: the word "replacing" in it decides whether a file
    // already stands at the target. Renaming a case can change what it tests.
    const bool replacing = std::string(c.name).find("replacing") != std::string::npos;
    if (replacing) WriteFile(dest / c.failing, "precious");
    // The failing entry sits between two good ones: a.txt must survive as finished work, and z.txt
    // must not appear, because a fault in the data ends the walk where a refused name does not.
    DamagedPackage package;
    package.Add("Manifest.fvjb", ManifestText({{"a", "a.txt"}}));
    package.Add("a.txt", "alpha");
    package.Add(c.failing, big);
    package.Add("z.txt", "never reached");
    // Growing a file past RLIMIT_FSIZE raises SIGXFSZ, which kills the process by default. With
    // the signal ignored the write fails with an error instead, which the explode can report.
    signal(SIGXFSZ, SIG_IGN);
    if (!c.damaged) {
      struct rlimit small = saved;
      // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process
      // may raise the soft one again.
      small.rlim_cur = 64 * 1024;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    Result result = ExplodePackage(&package, FileOf(dest), nullptr, nullptr);
    // Put back before the expectations, so that nothing the test itself writes runs into the
    // limit.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(result, c.result);
    std::set<std::string> names;
    for (const auto& [name, content] : ListTree(dest)) names.insert(name);
    // The folder b stays in both variants: it was made on the way to the failing entry, or
    // together with the file to be replaced.
    std::set<std::string> expected = {"a.txt", "b"};
    if (replacing) expected.insert(c.failing);
    // No manifest, no part of the failed entry, no temporary file, nothing after it.
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ReadFile(dest / "a.txt"), "alpha");
    if (replacing) {
      // Compared inside EXPECT_TRUE, so a failure prints the short message and not up to 300000
      // bytes of content.
      EXPECT_TRUE(ReadFile(dest / c.failing) == "precious") << "the replaced file changed";
    }
  }
  signal(SIGXFSZ, SIG_DFL);
}

TEST_F(ExplodePackageTest, TheManifestIsWrittenLast) {
  MemoryPackage package;
  package.Add("Manifest.fvjb", ManifestText({{"a", "a.txt"}}));
  for (const char* name : {"a.txt", "sub/b.txt", "sub/c.txt"}) package.Add(name, name);
  int asked = 0;
  // The resolver is called during the walk, which makes it a probe: at each call the manifest must
  // not be on disk yet.
  LambdaLocationResolver resolver([&](const std::string&, const std::string&, const TqFile&, TqFile&) {
    ++asked;
    EXPECT_FALSE(fs::exists(Dest() / "Manifest.fvjb")) << "written before the entries";
    return kExplodeLocationKeep;
  });
  ASSERT_EQ(ExplodePackage(&package, FileOf(Dest()), &resolver, nullptr), kResultOk);
  // The package holds four entries, but the manifest is not offered to the resolver, so three
  // questions remain.
  EXPECT_EQ(asked, 3);
  SmartPtr<JobBag> exploded = OpenExploded();
  ASSERT_TRUE(exploded);
  EXPECT_EQ(exploded->GetAssetCount(), 1u);
}

TEST_F(ExplodePackageTest, MovedAssetsArePointedAtTheirNewPlace) {
  MemoryPackage package;
  package.Add("Manifest.fvjb", ManifestText({{"in", "assets/a.png"}, {"out", "assets/b.png"}, {"kept", "c.png"}}));
  package.Add("assets/a.png", "A");
  package.Add("assets/b.png", "B");
  package.Add("c.png", "C");
  fs::path elsewhere = dir() / "elsewhere" / "b.png";
  // The id is the one the manifest gives to the entry's asset. Answering kExplodeLocationUse makes
  // the explode take the file put in out; c.png answers kExplodeLocationKeep and leaves out alone.
  LambdaLocationResolver resolver([&](const std::string& id, const std::string& entry, const TqFile&, TqFile& out) {
    if (id == "in") out = FileOf(Dest() / "assets" / "new" / "a.png");
    if (id == "out") out = FileOf(elsewhere);
    return entry == "c.png" ? kExplodeLocationKeep : kExplodeLocationUse;
  });
  ASSERT_EQ(ExplodePackage(&package, FileOf(Dest()), &resolver, nullptr), kResultOk);
  EXPECT_EQ(ReadFile(Dest() / "assets" / "new" / "a.png"), "A");
  EXPECT_EQ(ReadFile(elsewhere), "B");

  SmartPtr<JobBag> exploded = OpenExploded();
  ASSERT_TRUE(exploded);
  TqString asset;
  ASSERT_TRUE(exploded->GetAsset(0, nullptr, &asset, nullptr));
  EXPECT_EQ(vendra::tqs::ToUTF8(asset), "assets/new/a.png") << "relative to the exploded job bag, not its level";
  URI resolved;
  // Resolving the rewritten text must lead back to the very file that was written, so the relative
  // form is checked against the job bag's base as well as by its spelling.
  ASSERT_EQ(exploded->ResolveAssetURI(asset, &resolved, nullptr), kResultOk);
  EXPECT_EQ(resolved, FileURI(Dest() / "assets" / "new" / "a.png"));
  ASSERT_TRUE(exploded->GetAsset(1, nullptr, &asset, nullptr));
  // A file outside the exploded folder is recorded by its full file URI, and the kept asset below
  // retains its old text.
  EXPECT_EQ(vendra::tqs::ToUTF8(asset), FileURI(elsewhere).ToString());
  ASSERT_TRUE(exploded->GetAsset(2, nullptr, &asset, nullptr));
  EXPECT_EQ(vendra::tqs::ToUTF8(asset), "c.png");
}

TEST_F(ExplodePackageTest, ConflictAnswersDecideEachExistingTarget) {
  MemoryPackage package;
  for (const char* name : {"keep.txt", "over.txt", "moved.txt", "fresh.txt", "stop.txt", "late.txt"}) {
    package.Add(name, "new");
  }
  // fresh.txt is left out here, so it has no conflict and the resolver must not be asked about it.
  for (const char* name : {"keep.txt", "over.txt", "moved.txt", "stop.txt", "late.txt"}) {
    WriteFile(Dest() / name, "old");
  }
  LambdaConflictResolver resolver([&](const std::string& entry, TqFile& out) {
    if (entry == "keep.txt") return 7;  // anything unknown skips
    if (entry == "over.txt") return kConflictOverwrite;
    if (entry == "moved.txt") {
      out = FileOf(Dest() / "moved-copy.txt");
      return kConflictUseFile;
    }
    return kConflictStop;
  });
  // Stopping gives kResultCancelled, but what was finished before the stop stays: over.txt,
  // moved-copy.txt and fresh.txt hold the new content.
  EXPECT_EQ(ExplodePackage(&package, FileOf(Dest()), nullptr, &resolver), kResultCancelled);
  // Questions come in the order in which the entries were added. late.txt exists too, but the walk
  // ended at stop.txt and never asked about it.
  EXPECT_EQ(resolver.asked, (std::vector<std::string>{"keep.txt", "over.txt", "moved.txt", "stop.txt"}));
  Tree tree = ListTree(Dest());
  // Erasing a key that is absent does nothing, so this comparison holds whether or not a cancelled
  // explode writes a manifest.
  tree.erase("Manifest.fvjb");
  EXPECT_EQ(tree, (Tree{{"keep.txt", "old"}, {"over.txt", "new"}, {"moved.txt", "old"}, {"moved-copy.txt", "new"},
                        {"fresh.txt", "new"}, {"stop.txt", "old"}, {"late.txt", "old"}}));
}

// One path and whether IsManifestOrShadowEntry must answer true for it.
struct ShadowCase {
  const char* path;
  bool expected;
};

TEST_F(ExplodePackageTest, ManifestAndShadowEntries) {
  MemoryPackage package;
  package.Add("a/b", "b");
  package.Add("a/_b", "shadow");
  package.Add("a/_c", "lonely");
  package.Add("b", "b");
  // A shadow needs a sibling named by the rest of its name: a/_b has a/b, while a/_c has no a/c
  // and a/_ has nothing after the underscore. The top-level _b is not accepted although b exists.
  // The manifest counts at its own path even though this package holds none, and a manifest in
  // sub/ does not.
  const ShadowCase cases[] = {{"a/_b", true}, {"a/_c", false}, {"_b", false},  {"Manifest.fvjb", true},
                              {"", false},    {"a/b", false},  {"a/_", false}, {"sub/Manifest.fvjb", false}};
  for (const ShadowCase& c : cases) {
    EXPECT_EQ(IsManifestOrShadowEntry(&package, EntryPath(c.path)), c.expected) << c.path;
  }
}

// Collects what a writer is given, entry by entry.
class RecordingWriter : public PackageWriter {
 public:
  Result Create(const URI&, const TqString&) override { return kResultOk; }
  // Records a missing info as time 1, so it can be told apart from an info whose time is 0.
  SmartPtr<OutputStream> OpenOutputStream(const TqPath& path, bool compress, const EntryInfo* info) override {
    // Allows one live stream at a time: the copy must drop its stream before it opens the next
    // entry.
    EXPECT_EQ(open_, 0) << "the previous stream was not released";
    names.push_back(testsupport::PathText(path));
    EXPECT_TRUE(compress);
    times.push_back(info ? info->time : 1);
    return MakeSmart<Stream>(this);
  }
  void Abort() override {}
  Result RemoveEntry(const TqPath&) override { return kResultFailed; }
  Result Commit() override { return kResultOk; }

  std::vector<std::string> names;
  std::vector<uint64_t> times;

 private:
  class Stream : public testsupport::MemoryOutputStream {
   public:
    // Construction and destruction keep the count of open streams, so a reference held too long is
    // seen at the next open.
    explicit Stream(RecordingWriter* owner) : owner_(owner) { ++owner_->open_; }
    ~Stream() override { --owner_->open_; }

   private:
    // Borrowed, not owned. The writer must outlive its streams, because the destructor still
    // counts down through this pointer.
    RecordingWriter* owner_;
  };
  int open_ = 0;
};

TEST_F(ExplodePackageTest, CopySkipsOnlyTheExactSkipPathAndRecordsWhatItCopies) {
  class FailingInfoPackage : public MemoryPackage {
   public:
    Result GetEntryInfo(const TqPath& path, EntryInfo* info) override {
      if (testsupport::PathText(path) != "nodate.txt") return MemoryPackage::GetEntryInfo(path, info);
      // Leaves a time behind and then reports failure. The copy must ignore what a failed call
      // wrote, so 0 and not 99 is expected for this entry.
      if (info) info->time = 99;
      return kResultFailed;
    }
  };
  FailingInfoPackage package;
  package.Add("Manifest.fvjb", ManifestText({}));
  package.Add("sub/Manifest.fvjb", ManifestText({}));
  package.Add("External/A.png", "a", EntryInfo{FileTimeOf(1300000000), 0, 0});
  package.Add("nodate.txt", "n");

  RecordingWriter writer;
  PathSetNoCase used;
  // An empty skip path stands for the package's own manifest path, so the top manifest is left
  // out. The one in sub/ is copied, unlike in an explode.
  ASSERT_EQ(CopyPackage(&package, TqPath(), &writer, &used), kResultOk);
  EXPECT_EQ(writer.names, (std::vector<std::string>{"sub/Manifest.fvjb", "External/A.png", "nodate.txt"}));
  EXPECT_EQ(writer.times, (std::vector<uint64_t>{0, FileTimeOf(1300000000), 0}));
  // Counts the three copied entries; the skipped manifest is not entered as used.
  EXPECT_EQ(used.size(), 3u);
  // The entry was copied as External/A.png, so finding it in another spelling shows that the set
  // ignores case.
  EXPECT_EQ(used.count(EntryPath("external/a.PNG")), 1u);

  RecordingWriter skipSub;
  // Naming a skip path replaces the default: now the top manifest is copied and the nested one
  // left out. The set of used names may be null.
  ASSERT_EQ(CopyPackage(&package, EntryPath("sub/Manifest.fvjb"), &skipSub, nullptr), kResultOk);
  EXPECT_EQ(skipSub.names, (std::vector<std::string>{"Manifest.fvjb", "External/A.png", "nodate.txt"}));
}

TEST_F(ExplodePackageTest, CopyIntoAFolderRefusesHostileNamesAndLinks) {
  fs::path outside = dir() / "outside";
  fs::create_directories(outside);
  fs::create_directories(Dest());
  fs::create_directory_symlink(outside, Dest() / "link");
  MemoryPackage package;
  // Each entry holds its own name as content. The good one comes last, so finding it shows that
  // the refusals before it did not end the copy.
  for (const char* name : {"../up.txt", "link/through.txt", "a\\b.txt", "good/one.txt"}) package.Add(name, name);

  std::unique_ptr<PackageWriter> writer(new DirectoryPackageWriter());
  ASSERT_EQ(writer->Create(FileURI(Dest()), TqString()), kResultOk);
  // Names the same folder the writer was created on; the copy is given it so that targets can be
  // checked against what lies there.
  TqFile folder = FileOf(Dest());
  EXPECT_EQ(CopyPackage(&package, TqPath(), writer.get(), nullptr, &folder), kResultFailed);
  EXPECT_TRUE(ListTree(outside).empty());
  // Read back without a call to Commit, so the file is expected in place once the copy returns.
  EXPECT_EQ(ReadFile(Dest() / "good" / "one.txt"), "good/one.txt");
  // Where "../up.txt" would land, since the destination is out/dest.
  EXPECT_FALSE(fs::exists(dir() / "out" / "up.txt"));
  EXPECT_FALSE(fs::exists(Dest() / "a\\b.txt"));
}

}  // namespace
}  // namespace zeblib
