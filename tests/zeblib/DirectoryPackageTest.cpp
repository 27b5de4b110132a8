// The folder form of packages: choice of form, enumeration, entry metadata,
// writing and removing entries, and paths that try to leave the folder.
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/zeblib/JobBagTestSupport.h"
#include "zeblib/DirectoryPackage.h"
#include "zeblib/PackageFactories.h"

namespace zeblib {

using vendra::tqs::TqPath;
using vendra::tqs::TqString;

namespace {

namespace fs = std::filesystem;
using testsupport::EntryPath;
using testsupport::FileURI;
using testsupport::FourCC;
using testsupport::ReadFile;
using testsupport::WriteFile;

// The package is a subfolder of the test's own folder, so files placed beside it are outside the
// package yet still removed with the test.
class DirectoryPackageTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    package_ = dir() / "pkg";
    fs::create_directories(package_);
  }

  std::unique_ptr<PackageReader> OpenReader() {
    return std::unique_ptr<PackageReader>(CreatePackageReader(FileURI(package_)));
  }

  // The stream is released on return, so callers can read the file straight afterwards. A failed
  // ASSERT leaves only this helper, and the calling test goes on. A null info writes the entry
  // without metadata.
  static void Write(PackageUpdater& updater, const std::string& path, const std::string& data,
                    const EntryInfo* info) {
    SmartPtr<OutputStream> out = updater.OpenOutputStream(EntryPath(path), true, info);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->Write(data.data(), static_cast<uint32_t>(data.size())), data.size());
  }

  fs::path package_;
};

TEST_F(DirectoryPackageTest, FormIsChosenByWhatTheURINames) {
  // The URI names an existing folder, so the factory must pick the folder form, which is not UCF.
  std::unique_ptr<PackageReader> reader = OpenReader();
  ASSERT_TRUE(reader);
  EXPECT_FALSE(reader->IsUcf());
  // A URI that is not a local file gives a null pointer from both factories, not an object that
  // fails later.
  EXPECT_EQ(CreatePackageReader(URI(std::string("http://h/x"))), nullptr);
  EXPECT_EQ(CreatePackageWriter(URI(std::string("http://h/x")), TqString()), nullptr);

  std::unique_ptr<PackageWriter> writer(CreatePackageWriter(FileURI(package_), TqString()));
  ASSERT_TRUE(writer);
  Write(*writer, "new.txt", "n", nullptr);
  EXPECT_EQ(writer->Commit(), kResultOk);
  EXPECT_EQ(ReadFile(package_ / "new.txt"), "n");
}

TEST_F(DirectoryPackageTest, EnumerationReportsFilesOnlyAndFollowsNoLinks) {
  WriteFile(package_ / "a.txt", "a");
  WriteFile(package_ / "sub" / "b.txt", "b");
  WriteFile(package_ / "sub" / "deeper" / "c.txt", "c");
  WriteFile(package_ / ".hidden", "h");
  // A folder without files yields no entry, so "empty" must not show up in the listing.
  fs::create_directories(package_ / "empty");
  WriteFile(dir() / "outside" / "secret.txt", "s");
  fs::create_directory_symlink(dir() / "outside", package_ / "linked-folder");
  fs::create_symlink(dir() / "outside" / "secret.txt", package_ / "linked-file.txt");

  testsupport::CollectingEnumerator found;
  OpenReader()->Enumerate(found);
  // The exact set is compared, so a followed link would show up as an extra name. The dot file is
  // an ordinary entry and is listed.
  EXPECT_EQ(found.paths,
            (std::set<std::string>{"a.txt", "sub/b.txt", "sub/deeper/c.txt", ".hidden"}));

  // Opening a folder that does not exist succeeds, and enumerating it simply finds nothing.
  std::unique_ptr<PackageReader> missing(CreateDirectoryPackageReader());
  ASSERT_EQ(missing->Open(FileURI(dir() / "no-such-folder")), kResultOk);
  testsupport::CollectingEnumerator none;
  missing->Enumerate(none);
  EXPECT_TRUE(none.paths.empty());
}

// What a crash between writing a replacement and renaming it leaves is the
// library's own and never an entry; names that only look alike stay.
TEST_F(DirectoryPackageTest, EnumerationLeavesOutTheLibrarysOwnTemporaryFiles) {
  // Two shapes count as temporary, both with a leading dot: a name followed by ".zeb-" and six
  // characters, or a name followed by two numbers.
  for (const char* name : {".Manifest.fvjb.zeb-Ab12Cd", "sub/.b.txt.zeb-XYZ789", ".Manifest.fvjb.4242.0",
                           ".Manifest.fvjb.1.17"}) {
    WriteFile(package_ / name, "half written");
  }
  // Each of these but the two plain names misses a shape by one detail: five characters after
  // ".zeb-", no name before it, a letter in place of the second number, one number only, or no
  // leading dot.
  const std::set<std::string> kept = {"Manifest.fvjb", "sub/b.txt",          ".b.txt.zeb-short",
                                      ".zeb-Ab12Cd",   ".Manifest.fvjb.1.x", ".Manifest.fvjb.12",
                                      "b.txt.zeb-Ab12Cd"};
  for (const std::string& name : kept) WriteFile(package_ / name, "kept");
  testsupport::CollectingEnumerator found;
  OpenReader()->Enumerate(found);
  EXPECT_EQ(found.paths, kept);
}

// A folder that cannot be listed is no empty folder: its files would be
// missing from whatever is made of the package.
TEST_F(DirectoryPackageTest, AFolderThatCannotBeListedIsReportedLeftOut) {
  // Keeps the paths reported as left out apart from the entries found, so that the test can check
  // both.
  struct Collector : testsupport::CollectingEnumerator {
    void OnLeftOut(const TqPath& path) override { leftOut.insert(testsupport::PathText(path)); }
    std::set<std::string> leftOut;
  };
  WriteFile(package_ / "a.txt", "a");
  WriteFile(package_ / "locked" / "b.txt", "b");
  fs::permissions(package_ / "locked", fs::perms::none);
  Collector found;
  {
    // Permission bits do not hold back root, so the listing runs within this scope. It ends before
    // the permissions are put back.
    testsupport::ScopedOwnerRightsOnly bound;
    OpenReader()->Enumerate(found);
  }
  fs::permissions(package_ / "locked", fs::perms::owner_all);
  EXPECT_EQ(found.paths, std::set<std::string>{"a.txt"});
  // The folder itself is reported, by its path within the package. The file in it cannot be known,
  // so b.txt appears in neither set.
  EXPECT_EQ(found.leftOut, std::set<std::string>{"locked"});
}

TEST_F(DirectoryPackageTest, UpdaterWritesDataAndMetadataAtOnce) {
  const uint64_t kTime = testsupport::FileTimeOf(1577934246);  // 2020-01-02 03:04:06 UTC
  std::unique_ptr<PackageReader> reader = OpenReader();
  std::unique_ptr<PackageUpdater> updater(reader->CreateUpdater());
  ASSERT_TRUE(updater);

  // The fields are time, type and creator. This entry sets all three, and the next one leaves time
  // and type at 0.
  EntryInfo full{kTime, FourCC("TEXT"), FourCC("ttxt")};
  Write(*updater, "sub/a.txt", "alpha", &full);
  EntryInfo creatorOnly{0, 0, FourCC("ttxt")};
  Write(*updater, "b.txt", "beta", &creatorOnly);

  // Visible before Commit, and Abort undoes nothing.
  updater->Abort();
  EXPECT_EQ(ReadFile(package_ / "sub" / "a.txt"), "alpha");
  EXPECT_EQ(testsupport::ModifiedSeconds(package_ / "sub" / "a.txt"), 1577934246);

  EntryInfo info;
  // The reader was opened before the entry was written and still finds it, so lookups must go to
  // the disk and not to a list made on opening.
  ASSERT_EQ(reader->GetEntryInfo(EntryPath("sub/a.txt"), &info), kResultOk);
  EXPECT_EQ(info.time, kTime);
  EXPECT_EQ(info.type, FourCC("TEXT"));
  EXPECT_EQ(info.creator, FourCC("ttxt"));

  // Time 0 is unknown: the file keeps the time it was written at.
  info = EntryInfo{};
  ASSERT_EQ(reader->GetEntryInfo(EntryPath("b.txt"), &info), kResultOk);
  // The bound lies in November 2023, well after the time given to the other entry, so a clock set
  // to the present passes while a stored 0 or a borrowed time fails.
  EXPECT_GT(info.time, testsupport::FileTimeOf(1700000000));
  EXPECT_EQ(info.type, 0u);
  EXPECT_EQ(info.creator, FourCC("ttxt"));

  SmartPtr<InputStream> in = reader->OpenInputStream(EntryPath("b.txt"));
  ASSERT_TRUE(in);
  char buffer[8] = {};
  // Eight bytes are asked for and four come back: a read at the end of the data is short, not an
  // error.
  EXPECT_EQ(in->Read(buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer, 4), "beta");
}

TEST_F(DirectoryPackageTest, EntryQueriesAndRemoval) {
  WriteFile(package_ / "plain.txt", "p");
  std::unique_ptr<PackageReader> reader = OpenReader();
  // The fields start out nonzero, so the zeros expected below must have been written by the call.
  EntryInfo info{1, 2, 3};
  EXPECT_EQ(reader->GetEntryInfo(EntryPath("missing.txt"), &info), kResultEntryNotFound);
  // A null info is allowed and makes the call a plain test for existence.
  EXPECT_EQ(reader->GetEntryInfo(EntryPath("plain.txt"), nullptr), kResultOk);
  // A file without codes reads as having none.
  ASSERT_EQ(reader->GetEntryInfo(EntryPath("plain.txt"), &info), kResultOk);
  EXPECT_EQ(info.type, 0u);
  EXPECT_EQ(info.creator, 0u);
  EXPECT_EQ(reader->OpenInputStream(EntryPath("missing.txt")), nullptr);

  std::unique_ptr<PackageUpdater> updater(reader->CreateUpdater());
  // Removing an entry that is not there gives the general failure, not the "not found" code that
  // GetEntryInfo returns.
  EXPECT_EQ(updater->RemoveEntry(EntryPath("missing.txt")), kResultFailed);
  EXPECT_EQ(updater->RemoveEntry(EntryPath("plain.txt")), kResultOk);
  EXPECT_FALSE(fs::exists(package_ / "plain.txt"));
  EXPECT_EQ(updater->Commit(), kResultOk);
  // A committed writer has no folder left.
  EXPECT_EQ(updater->OpenOutputStream(EntryPath("late.txt"), true, nullptr), nullptr);
}

TEST_F(DirectoryPackageTest, WriterIsCreatedOnce) {
  std::unique_ptr<PackageWriter> writer(CreateDirectoryPackageWriter());
  // Without a folder from Create there is nowhere to write, so no stream is given.
  EXPECT_EQ(writer->OpenOutputStream(EntryPath("a.txt"), true, nullptr), nullptr);
  EXPECT_EQ(writer->Create(FileURI(package_), TqString()), kResultOk);
  // A second Create is refused even for the same folder.
  EXPECT_EQ(writer->Create(FileURI(package_), TqString()), kResultFailed);

  std::unique_ptr<PackageWriter> unresolved(CreateDirectoryPackageWriter());
  EXPECT_EQ(unresolved->Create(URI(std::string("http://h/x")), TqString()), kResultCannotResolve);
  // A failed Create uses the writer up as well: after the URI that could not be resolved, a good
  // one is refused too.
  EXPECT_EQ(unresolved->Create(FileURI(package_), TqString()), kResultFailed);
}

TEST_F(DirectoryPackageTest, PathsThatLeaveTheFolderTouchNothing) {
  // The file lies directly beside the package, where "../victim.txt" and "sub/../../victim.txt"
  // would both lead.
  WriteFile(dir() / "victim.txt", "keep");
  WriteFile(package_ / "sub" / "x.txt", "x");
  const std::string absolute = (dir() / "victim.txt").string();
  std::unique_ptr<PackageReader> reader = OpenReader();
  std::unique_ptr<PackageUpdater> updater(reader->CreateUpdater());

  // Besides paths that climb out, this covers "." as first and last part, an absolute path, a
  // control character and a trailing dot. Some of these would stay inside the folder, and they are
  // refused all the same.
  for (const std::string& text : {std::string("../victim.txt"), std::string("sub/../../victim.txt"),
                                  std::string("./x"), std::string("sub/."), absolute,
                                  std::string("bad\tname"), std::string("trailing.")}) {
    SCOPED_TRACE(text);
    TqPath path = EntryPath(text);
    // All four operations must refuse each path, since a manifest's path may reach any of them.
    // The writer goes first, so a file it wrongly made would be found by the lookups after it.
    EXPECT_EQ(updater->OpenOutputStream(path, true, nullptr), nullptr);
    EXPECT_EQ(updater->RemoveEntry(path), kResultFailed);
    EXPECT_EQ(reader->GetEntryInfo(path, nullptr), kResultEntryNotFound);
    EXPECT_EQ(reader->OpenInputStream(path), nullptr);
  }
  // Opening for writing could have emptied a file and RemoveEntry could have deleted it, so the
  // contents are compared and not just the return values.
  EXPECT_EQ(ReadFile(dir() / "victim.txt"), "keep");
  EXPECT_EQ(ReadFile(package_ / "sub" / "x.txt"), "x");
  EXPECT_FALSE(fs::exists(dir() / "x"));
}

// Links are no part of the package: entries reached through them are
// neither read nor written nor deleted, whatever a manifest says.
TEST_F(DirectoryPackageTest, LinksInsideTheFolderLeadNowhere) {
  WriteFile(dir() / "outside" / "secret.txt", "secret");
  fs::create_directory_symlink(dir() / "outside", package_ / "linked-folder");
  fs::create_symlink(dir() / "outside" / "secret.txt", package_ / "linked-file.txt");
  std::unique_ptr<PackageReader> reader = OpenReader();
  std::unique_ptr<PackageUpdater> updater(reader->CreateUpdater());

  // In turn: an existing file behind a linked folder, a new file there, a new file that would
  // first need a new folder there, and a link as the last part of the path.
  for (const std::string& text : {std::string("linked-folder/secret.txt"), std::string("linked-folder/new.txt"),
                                  std::string("linked-folder/sub/new.txt"), std::string("linked-file.txt")}) {
    SCOPED_TRACE(text);
    TqPath path = EntryPath(text);
    EXPECT_EQ(reader->GetEntryInfo(path, nullptr), kResultEntryNotFound);
    EXPECT_EQ(reader->OpenInputStream(path), nullptr);
    EXPECT_EQ(updater->OpenOutputStream(path, true, nullptr), nullptr);
    EXPECT_EQ(updater->RemoveEntry(path), kResultFailed);
  }
  EXPECT_EQ(ReadFile(dir() / "outside" / "secret.txt"), "secret");
  // The outside folder must still hold its one file, which shows that neither "new.txt" nor "sub"
  // was made through the link.
  EXPECT_EQ(std::set<fs::path>(fs::directory_iterator(dir() / "outside"), fs::directory_iterator()),
            std::set<fs::path>{dir() / "outside" / "secret.txt"});
  // RemoveEntry must not delete the link itself either, although it lies inside the package.
  EXPECT_TRUE(fs::is_symlink(package_ / "linked-file.txt"));

  // The folder itself may be reached through a link of the caller's choosing.
  fs::create_directory_symlink(package_, dir() / "via-link");
  // Only links beneath the package folder are refused. Here the link is the package's own address,
  // so reading and writing through it work.
  std::unique_ptr<PackageReader> linked(CreatePackageReader(FileURI(dir() / "via-link")));
  ASSERT_TRUE(linked);
  std::unique_ptr<PackageUpdater> linkedUpdater(linked->CreateUpdater());
  Write(*linkedUpdater, "sub/through.txt", "t", nullptr);
  // Read by the real path, to show that the entry landed in the linked folder.
  EXPECT_EQ(ReadFile(package_ / "sub" / "through.txt"), "t");
  EXPECT_EQ(linked->GetEntryInfo(EntryPath("sub/through.txt"), nullptr), kResultOk);
}

}  // namespace
}  // namespace zeblib
