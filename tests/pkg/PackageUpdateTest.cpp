// The package's update cycle: in place, into another file, Save, abort, and
// the state machine's refusals; "mimetype" conformance at load.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "pkg/IPkgStream.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/PkgPropertyId.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "tests/pkg/PackageTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using pkg::zip::ZipPackageFactory;
using pkgtest::CodeOf;
using pkgtest::ReadEntry;
using pkgtest::WriteEntry;

class PackageUpdateTest : public pkgtest::PackageTest {
 protected:
  // Uses EXPECT, so the second tool still runs when the first one fails. The Python check leaves
  // its script beside the archive; list a folder before calling this on a file in it.
  void ExpectClean(const std::string& path) {
    std::string out;
    EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out;
    EXPECT_EQ(pkgtest::PythonTestZip(path, &out), 0) << out;
  }
};

// Entries written with no update open stay pending and mark the package as modified. The empty
// BeginUpdate and CommitUpdate pair is what writes them out and clears the mark.
TEST_F(PackageUpdateTest, InPlaceChangesOutsideAnUpdateAreWrittenOnce) {
  const std::string path = MakeBasic("inplace.ucf");
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    WriteEntry(*package, "a", "ALPHA, rewritten");
    WriteEntry(*package, "c", "new entry");
    EXPECT_TRUE(package->IsModified());
    package->BeginUpdate();
    package->CommitUpdate();
    EXPECT_FALSE(package->IsModified());
    // Read through the package that made the change, so its view of the entry has to follow the
    // data to where the commit put it.
    EXPECT_EQ(ReadEntry(*package, "a"), "ALPHA, rewritten");
  }
  ExpectClean(path);
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(ReadEntry(*package, "a"), "ALPHA, rewritten");
  EXPECT_EQ(ReadEntry(*package, "b"), std::string(5000, 'b'));
  EXPECT_EQ(ReadEntry(*package, "c"), "new entry");
  // A rewritten entry keeps its place in the listing: "a" stays second, after the "mimetype" that
  // CreatePackage wrote, and the new "c" goes to the end.
  EXPECT_EQ(pkgtest::ListEntries(*package),
            (std::vector<std::string>{"mimetype", "a", "b", "c"}));
}

// The changes are made before BeginUpdate, so they do not belong to the update that is aborted.
// They must stay pending, and the second update, which adds nothing itself, must write them.
TEST_F(PackageUpdateTest, AbortAfterBeginLosesNothing) {
  const std::string path = MakeBasic("abort.ucf");
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    WriteEntry(*package, "a", "pending change");
    WriteEntry(*package, "n", "pending new");
    package->BeginUpdate();
    package->AbortUpdate();
    package->BeginUpdate();
    package->CommitUpdate();
  }
  ExpectClean(path);
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(ReadEntry(*package, "a"), "pending change");
  EXPECT_EQ(ReadEntry(*package, "n"), "pending new");
}

// A removal made inside an update is undone by its abort: the entry reads
// and lists as before in the package still open, a later update keeps it,
// and one that removes it again commits without it.
TEST_F(PackageUpdateTest, AbortUndoesARemovalMadeInTheUpdate) {
  const std::string path = MakeBasic("abort-remove.ucf");
  // Both expected values come from separate read-only packages that are gone before the file is
  // opened for writing, so they show the file as it was on disk.
  const std::string before = [&] {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
    return ReadEntry(*package, "a");
  }();
  const std::vector<std::string> all = [&] {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
    return pkgtest::ListEntries(*package);
  }();
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    package->BeginUpdate();
    package->GetFile("a", true)->Remove();
    // The removal shows at once, before a commit. Without this check, the ones after the abort
    // could pass because nothing had been removed.
    EXPECT_EQ(package->GetEntryType("a"), pkg::kPkgEntryNone);
    package->AbortUpdate();
    EXPECT_EQ(package->GetEntryType("a"), pkg::kPkgEntryFile);
    EXPECT_EQ(ReadEntry(*package, "a"), before);
    EXPECT_EQ(pkgtest::ListEntries(*package), all);
    package->BeginUpdate();
    package->CommitUpdate();
  }
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    // Opened afresh, so this reads what the empty update above wrote and not what the earlier
    // package remembered.
    EXPECT_EQ(ReadEntry(*package, "a"), before);
    package->BeginUpdate();
    package->GetFile("a", true)->Remove();
    package->CommitUpdate();
  }
  ExpectClean(path);
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(package->GetEntryType("a"), pkg::kPkgEntryNone);
  // Exactly one name fewer: the commit dropped "a" and no other entry.
  EXPECT_EQ(pkgtest::ListEntries(*package).size(), all.size() - 1);
}

TEST_F(PackageUpdateTest, InterleavedReadAndWriteInPlace) {
  const std::string path = Path("interleave.ucf");
  // Random data hardly shrinks under deflate, so about 64 KB really passes through the file. Seeds
  // 5 and 6 give the two entries different bytes, and a mix-up between them shows in the
  // comparisons.
  const std::string b_data = pkgtest::RandomBytes(64 * 1024, 5);
  {
    // CreatePackage hands back a package with its first update already running, which is why
    // CommitUpdate follows without a BeginUpdate. OpenPackage does not start one.
    auto package = factory().CreatePackage(path, "application/x-test", true);
    WriteEntry(*package, "b", b_data);
    package->CommitUpdate();
  }
  const std::string a_data = pkgtest::RandomBytes(64 * 1024, 6);
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    package->BeginUpdate();
    // A writer for "a" and a reader for "b" are open on the same package file at once. Both need a
    // position in that file, so one must not disturb the other's.
    auto out = package->GetFile("a", false)->OpenStream(pkg::kPkgModeOut, false);
    auto in = package->GetFile("b", true)->OpenStream(pkg::kPkgModeIn, false);
    out->exceptions(std::ios::badbit);
    in->exceptions(std::ios::badbit);
    std::string read_back;
    char chunk[1024];
    // 65536 bytes in steps of 1024 make 64 rounds, each with one write and one read. As b_data has
    // the same length, the reader ends together with the writer.
    for (size_t at = 0; at < a_data.size(); at += 1024) {
      out->write(a_data.data() + at, 1024);
      in->read(chunk, sizeof chunk);
      read_back.append(chunk, static_cast<size_t>(in->gcount()));
    }
    EXPECT_EQ(read_back, b_data);
    // Both streams are closed before the commit, so this test does not lean on the commit to
    // finish an open one.
    out->Close();
    in->Close();
    package->CommitUpdate();
  }
  ExpectClean(path);
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(ReadEntry(*package, "a"), a_data);
  EXPECT_EQ(ReadEntry(*package, "b"), b_data);
}

TEST_F(PackageUpdateTest, SecondWriterWaitsInItsTemporaryFile) {
  const std::string path = Path("two.ucf");
  {
    auto package = factory().CreatePackage(path, "application/x-test", true);
    auto first = package->GetFile("first", false)->OpenStream(pkg::kPkgModeOut, false);
    auto second = package->GetFile("second", false)->OpenStream(pkg::kPkgModeOut, false);
    // The stream opened second gets its data first and is closed while the first is still open, so
    // its bytes cannot simply follow a finished first entry.
    second->write("second data", 11);
    first->write("first data", 10);
    second->Close();
    // Left open: the commit finishes it.
    EXPECT_EQ(ReadEntry(*package, "second"), "second data");
    package->CommitUpdate();
  }
  ExpectClean(path);
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(ReadEntry(*package, "first"), "first data");
  EXPECT_EQ(ReadEntry(*package, "second"), "second data");
}

// An update with nothing to write must not touch the file, not even to rewrite the directory. The
// whole content is compared, after Close, so that a write made while closing would be caught too.
TEST_F(PackageUpdateTest, NoChangesLeaveTheFileByteIdentical) {
  const std::string path = MakeBasic("same.ucf");
  const std::string before = testsupport::ReadFile(path);
  auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
  package->BeginUpdate();
  package->CommitUpdate();
  package->Close();
  EXPECT_EQ(testsupport::ReadFile(path), before);
}

// A comment is a change in its own right: with no entry touched, the update still has to write the
// end of the archive again.
TEST_F(PackageUpdateTest, CommentAloneIsPersisted) {
  const std::string path = MakeBasic("comment.ucf");
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    // The comment length in a ZIP end record is a 16-bit field, which could hold 65535, but the
    // package stops one short: 65535 characters are refused and 65534 are taken. The refusal
    // leaves the package usable, and of the values accepted the last one set is stored.
    EXPECT_EQ(CodeOf([&] { package->SetProperty(pkg::PkgPropZipComment, std::string(65535, 'c')); }),
              pkg::kErrBadArgument);
    package->SetProperty(pkg::PkgPropZipComment, std::string(65534, 'c'));
    package->SetProperty(pkg::PkgPropZipComment, "a comment");
    package->BeginUpdate();
    package->CommitUpdate();
  }
  ExpectClean(path);
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(package->GetProperty(pkg::PkgPropZipComment), "a comment");
}

// Save is called here without BeginUpdate or CommitUpdate around it. It has to give back the room
// of the removed entry, so the file must end up strictly smaller than the size noted before
// opening.
TEST_F(PackageUpdateTest, SaveAfterRemovalShrinksTheFile) {
  const std::string path = MakeBasic("save.ucf");
  const auto before = std::filesystem::file_size(path);
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    package->GetFile("a", true)->Remove();
    EXPECT_EQ(package->GetEntryType("a"), pkg::kPkgEntryNone);
    package->Save();
  }
  EXPECT_LT(std::filesystem::file_size(path), before);
  ExpectClean(path);
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(pkgtest::ListEntries(*package), (std::vector<std::string>{"mimetype", "b"}));
}

TEST_F(PackageUpdateTest, SaveWithNewDataKeepsAValidFile) {
  const std::string path = MakeBasic("save2.ucf");
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    // 100000 random bytes stay about that long when deflated, so the save has to cope with new
    // data far larger than the entries MakeBasic left in the file.
    WriteEntry(*package, "big", pkgtest::RandomBytes(100000, 3));
    WriteEntry(*package, "a", "changed");
    package->Save();
  }
  ExpectClean(path);
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(ReadEntry(*package, "a"), "changed");
  // Built again from the same size and seed, which gives the same bytes as the ones written.
  EXPECT_EQ(ReadEntry(*package, "big"), pkgtest::RandomBytes(100000, 3));
}

// An archive may keep entry data after its central directory; taking the
// old directory's space back must not overwrite that data.
TEST_F(PackageUpdateTest, SaveKeepsDataStoredAfterTheOldDirectory) {
  const std::string path = Path("late.ucf");
  std::string out;
  // Builds the file by hand: "mimetype" takes 30 + 8 + 18 = 56 bytes, so the directory starts at
  // 56. It is 54 + 47 = 101 bytes long, which puts the header of "a" at 157, behind the directory.
  // The directory's length does not depend on the offsets stored in it, so the script measures it
  // with offset 0 first and then fills in the real one.
  ASSERT_EQ(pkgtest::RunPython(
                "import struct, sys, zlib\n"
                "def lfh(n, d):\n"
                "    return struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 0, 0, 0x21,\n"
                "                       zlib.crc32(d), len(d), len(d), len(n), 0) + n + d\n"
                "def cdh(n, d, off):\n"
                "    return struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, 0, 0, 0x21,\n"
                "                       zlib.crc32(d), len(d), len(d), len(n), 0, 0, 0, 0, 0,\n"
                "                       off) + n\n"
                "m, md = b'mimetype', b'application/x-test'\n"
                "a, ad = b'a', bytes(range(256)) * 8\n"
                "first = lfh(m, md)\n"
                "size = len(cdh(m, md, 0)) + len(cdh(a, ad, 0))\n"
                "cd = cdh(m, md, 0) + cdh(a, ad, len(first) + size)\n"
                "eocd = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 2, 2, len(cd), len(first), 0)\n"
                "open(sys.argv[1], 'wb').write(first + cd + lfh(a, ad) + eocd)\n",
                path, &out),
            0)
      << out;
  std::string data;
  // The same 2048 bytes as the script's bytes(range(256)) * 8.
  for (int i = 0; i < 8; ++i) {
    for (int c = 0; c < 256; ++c) data += static_cast<char>(c);
  }
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    // An ASSERT, because the checks after Save mean nothing unless "a" could be read from behind
    // the directory to begin with.
    ASSERT_EQ(ReadEntry(*package, "a"), data);
    WriteEntry(*package, "n", "new");
    package->Save();
    // Checked in the open package as well as after reopening: a save that moved "a" must also
    // correct the offset this package holds.
    EXPECT_EQ(ReadEntry(*package, "a"), data);
  }
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(ReadEntry(*package, "a"), data);
  EXPECT_EQ(ReadEntry(*package, "n"), "new");
}

// An empty directory that a damaged end record places inside the first
// signature: taking its space back would cut the signature readers look for.
TEST_F(PackageUpdateTest, SaveKeepsTheFirstSignatureOfAnArchiveWithoutEntries) {
  const std::string path = Path("empty.zip");
  // Room enough behind it for what the save adds, so that it compacts.
  std::string bytes = std::string("PK\3\4", 4) + std::string(400, '\0');
  // An end record with no entries, directory size 0 and directory offset 1. It sits at byte 404,
  // after the 4 signature bytes and 400 zeros. Cutting or writing from offset 1 would leave just
  // the "P" of the first signature. The lengths are passed explicitly because the literals contain
  // zero bytes, at which a plain C string would end.
  bytes += std::string("PK\5\6", 4) + std::string(8, '\0') + std::string("\0\0\0\0\1\0\0\0\0\0", 10);
  testsupport::WriteFile(path, bytes);
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    WriteEntry(*package, "a", "alpha");
    package->Save();
  }
  // Opening again is the real check, since a file that has lost its leading signature is not taken
  // for a package.
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(ReadEntry(*package, "a"), "alpha");
}

TEST_F(PackageUpdateTest, SaveOnAWriteOnlyPackageAppends) {
  const std::string path = Path("wo.ucf");
  {
    auto package = factory().CreatePackage(path, "application/x-test", true);
    WriteEntry(*package, "a", "first");
    package->CommitUpdate();
    // The first commit has ended the update, so "b" is a pending change that Save writes out.
    WriteEntry(*package, "b", "second");
    package->Save();
    // Once its data is in the file, an entry of a package from CreatePackage cannot be read back.
    // Save therefore cannot count on reading old entries in order to move them.
    EXPECT_EQ(CodeOf([&] { ReadEntry(*package, "a"); }), pkg::kErrOpenWriteOnly);
  }
  ExpectClean(path);
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(ReadEntry(*package, "a"), "first");
  EXPECT_EQ(ReadEntry(*package, "b"), "second");
}

TEST_F(PackageUpdateTest, SaveAsMovesThePackageToTheNewFile) {
  const std::string path = MakeBasic("orig.ucf");
  const std::string copy = Path("copy.ucf");
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  // Saving onto the package's own file is refused. The second call spells that file with "/./", so
  // comparing the path strings alone would not be enough.
  EXPECT_EQ(CodeOf([&] { package->SaveAsPath(path, pkg::kPkgOpenCreate); }), pkg::kErrBadArgument);
  EXPECT_EQ(CodeOf([&] { package->SaveAsPath(dir().string() + "/./orig.ucf", pkg::kPkgOpenCreate); }),
            pkg::kErrBadArgument);
  package->SaveAsPath(copy, pkg::kPkgOpenCreate);
  // From here on the package belongs to the copy. The source was opened read-only, which does not
  // stand in the way of saving elsewhere.
  EXPECT_EQ(package->GetPackagePath(), copy);
  ExpectClean(copy);
  std::string out;
  // Unchanged entries are copied raw: same bytes, CRC, date and time.
  EXPECT_EQ(pkgtest::RunPython(
                "import sys, zipfile\n"
                "a = zipfile.ZipFile(sys.argv[1]); b = zipfile.ZipFile(sys.argv[1].replace('orig', 'copy'))\n"
                "for x, y in zip(a.infolist(), b.infolist()):\n"
                "    assert (x.filename, x.CRC, x.compress_size, x.date_time, x.compress_type) == "
                "(y.filename, y.CRC, y.compress_size, y.date_time, y.compress_type), (x, y)\n",
                path, &out),
            0)
      << out;
}

// Walks one package through three states: inside an update, outside one, and closed. The
// operations are lambdas that run in the loops, not where the tables are built, so each loop has
// to stay ahead of the call that changes the state.
TEST_F(PackageUpdateTest, StateMachineRefusals) {
  const std::string path = MakeBasic("states.ucf");
  auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
  struct Case {
    const char* what;
    std::function<void()> op;
    int code;
  };
  package->BeginUpdate();
  const Case in_update[] = {
      {"save", [&] { package->Save(); }, pkg::kErrUpdateInProgress},
      {"begin", [&] { package->BeginUpdate(); }, pkg::kErrUpdateInProgress},
      {"begin to file", [&] { package->BeginUpdateToPath(Path("x.ucf"), pkg::kPkgOpenCreate); },
       pkg::kErrUpdateInProgress},
  };
  // These refusals must leave the running update alone; the AbortUpdate that follows would throw
  // if one of them had ended it.
  for (const auto& c : in_update) EXPECT_EQ(CodeOf(c.op), c.code) << c.what;
  package->AbortUpdate();
  // The read-only case is refused for its mode: an update into another file has to be able to
  // write there. The pattern case does not depend on the state.
  const Case outside[] = {
      {"commit", [&] { package->CommitUpdate(); }, pkg::kErrUpdateNotInProgress},
      {"abort", [&] { package->AbortUpdate(); }, pkg::kErrUpdateNotInProgress},
      {"to file read-only", [&] { package->BeginUpdateToPath(Path("y.ucf"), pkg::kPkgOpenRead); },
       pkg::kErrUpdateRequiresWrite},
      {"pattern", [&] { package->GetEntryIterator(nullptr, "*.xml"); }, pkg::kErrNotImplemented},
  };
  for (const auto& c : outside) EXPECT_EQ(CodeOf(c.op), c.code) << c.what;
  package->Close();
  // After Close the state error wins over the others, and a second Close is itself refused.
  const Case closed[] = {
      {"save", [&] { package->Save(); }, pkg::kErrIllegalState},
      {"begin", [&] { package->BeginUpdate(); }, pkg::kErrIllegalState},
      {"get file", [&] { package->GetFile("a", true); }, pkg::kErrIllegalState},
      {"close", [&] { package->Close(); }, pkg::kErrIllegalState},
      {"mime", [&] { package->GetMimeType(); }, pkg::kErrIllegalState},
  };
  for (const auto& c : closed) EXPECT_EQ(CodeOf(c.op), c.code) << c.what;
  // These two still answer on a closed package and do not throw.
  EXPECT_EQ(package->GetOption(pkg::kPkgOptConformance), 0u);
  EXPECT_EQ(package->GetConformanceError(), 0u);
}

// Starting an update into another file must not move the package for good. After the abort, its
// path is the old one and the next update writes "z" into the original file.
TEST_F(PackageUpdateTest, AbortOfAnUpdateToAnotherFileKeepsThePackage) {
  const std::string path = MakeBasic("keep.ucf");
  auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
  package->BeginUpdateToPath(Path("other.ucf"), pkg::kPkgOpenCreate);
  package->AbortUpdate();
  WriteEntry(*package, "z", "zed");
  package->BeginUpdate();
  package->CommitUpdate();
  EXPECT_EQ(package->GetPackagePath(), path);
  package->Close();
  ExpectClean(path);
  auto again = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(ReadEntry(*again, "z"), "zed");
}

// An update into another file is written beside it and lands only with its
// commit: given up in any way, it leaves neither that file (nor a file
// beside it) nor a change to a file that was there already.
TEST_F(PackageUpdateTest, AnUpdateIntoAnotherFileLandsOnlyWhenCommitted) {
  namespace fs = std::filesystem;
  struct Case {
    const char* label;
    bool existing;  // a file is at the target already
    // Takes the shared_ptr by reference so that a case can drop the last owner and leave the
    // cleaning up to the destructor.
    std::function<void(std::shared_ptr<pkg::IPackage>&)> end;
  };
  const Case cases[] = {
      {"aborted", false, [](auto& package) { package->AbortUpdate(); }},
      {"aborted over a file", true, [](auto& package) { package->AbortUpdate(); }},
      {"closed during the update", true, [](auto& package) { package->Close(); }},
      {"dropped during the update", false, [](auto& package) { package.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new folder for each case, holding nothing but the files made here, so a leftover from an
    // earlier case cannot show up in the listing.
    fs::remove_all(dir() / "box");
    fs::create_directories(dir() / "box");
    const std::string path = (dir() / "box" / "orig.ucf").string();
    {
      auto made = factory().CreatePackage(path, "application/x-test", true);
      WriteEntry(*made, "a", "alpha");
      made->CommitUpdate();
    }
    const fs::path other = dir() / "box" / "other.ucf";
    if (c.existing) testsupport::WriteFile(other, "the user's own file");
    auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
    package->BeginUpdateToPath(other.string(), pkg::kPkgOpenCreate);
    // Gives the update something to write, so that there is unfinished output to clear away when
    // it is given up.
    WriteEntry(*package, "b", std::string(100000, 'b'));
    // The pointer is reset after this in each case, so the listing also covers what the destructor
    // does. Resetting it again is harmless where the case has already done so.
    c.end(package);
    package.reset();
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir() / "box")) names.insert(entry.path().filename());
    // The exact set of names shows a temporary file left behind as well as a target that should
    // not be there.
    EXPECT_EQ(names, c.existing ? (std::set<std::string>{"orig.ucf", "other.ucf"})
                                : (std::set<std::string>{"orig.ucf"}));
    if (c.existing) {
      EXPECT_EQ(testsupport::ReadFile(other), "the user's own file");
    }
  }
}

// What lands gets the permissions of the file it replaces, or those the
// umask gives a new file; never the private ones of the file it was written in.
TEST_F(PackageUpdateTest, AFileSavedIntoPlaceTakesTheUmasksOrTheReplacedFilesMode) {
  namespace fs = std::filesystem;
  const std::string path = MakeBasic("orig.ucf");
  // umask holds for the whole process, so the old value is kept and put back before the checks. It
  // is set after MakeBasic, so "orig.ucf" is not affected.
  const mode_t saved = umask(027);
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
    package->SaveAsPath(Path("new.ucf"), pkg::kPkgOpenCreate);
    EXPECT_EQ(package->GetPackagePath(), Path("new.ucf"));
    // An in-place update after the move must leave the new file's permissions as they are.
    WriteEntry(*package, "c", "written after the move");
    package->BeginUpdate();
    package->CommitUpdate();
  }
  testsupport::WriteFile(dir() / "kept.ucf", "old");
  // 0604 was picked to be telling: it differs from the 0640 this umask gives a new file, and
  // applying the umask to it would give 0600.
  fs::permissions(dir() / "kept.ucf", static_cast<fs::perms>(0604));
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
    package->SaveAsPath(Path("kept.ucf"), pkg::kPkgOpenCreate);
  }
  umask(saved);
  // A new file asks for 0666, and 0666 without the bits of 027 is 0640.
  EXPECT_EQ(fs::status(dir() / "new.ucf").permissions(), static_cast<fs::perms>(0640));
  EXPECT_EQ(fs::status(dir() / "kept.ucf").permissions(), static_cast<fs::perms>(0604));
  // Listed before ExpectClean runs, which adds .py files to this folder. The set also shows that
  // no temporary file was left.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir())) {
    if (entry.is_regular_file()) names.insert(entry.path().filename());
  }
  EXPECT_EQ(names, (std::set<std::string>{"orig.ucf", "new.ucf", "kept.ucf"}));
  ExpectClean(Path("new.ucf"));
  ExpectClean(Path("kept.ucf"));
  auto package = factory().OpenPackage(Path("new.ucf"), pkg::kPkgOpenRead);
  EXPECT_EQ(ReadEntry(*package, "a"), "alpha");
  EXPECT_EQ(ReadEntry(*package, "c"), "written after the move");
}

TEST_F(PackageUpdateTest, ConformanceAtLoad) {
  struct Case {
    const char* label;
    const char* script;
    uint32_t state;
  };
  // A ZipInfo entry is stored unless told otherwise, so the first case has "mimetype" stored and
  // in first place. The others break one condition at a time: absent, compressed, or second.
  const Case cases[] = {
      {"conformant",
       "z.writestr(zipfile.ZipInfo('mimetype'), 'application/x-test')\nz.writestr('a', 'x')\n", 0},
      {"missing", "z.writestr('a', 'x')\n", pkg::kErrMissingMimetype},
      {"deflated",
       "z.writestr('mimetype', 'application/x-test', compress_type=zipfile.ZIP_DEFLATED)\n",
       pkg::kErrInvalidMimetype},
      {"not first",
       "z.writestr('a', 'x')\nz.writestr(zipfile.ZipInfo('mimetype'), 'application/x-test')\n",
       pkg::kErrInvalidMimetype},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The label becomes the file name, so "not first.zip" has a space in it and depends on the
    // quoting of the shell command.
    const std::string path = Path(std::string(c.label) + ".zip");
    std::string out;
    ASSERT_EQ(pkgtest::RunPython(std::string("import sys, zipfile\n"
                                             "z = zipfile.ZipFile(sys.argv[1], 'w')\n") +
                                     c.script + "z.close()\n",
                                 path, &out),
              0)
        << out;
    auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
    // Without options, a package that breaks the rule still opens and just reports the state.
    EXPECT_EQ(package->GetConformanceError(), c.state);
    if (c.state == 0) {
      EXPECT_EQ(package->GetMimeType(), "application/x-test");
    }
    // The same file under the strict option: the state reported above now comes as the exception's
    // code, and the conformant file opens, for which CodeOf gives -1.
    pkgtest::FixedOptions fail(0, 0, pkg::kPkgConformFail);
    EXPECT_EQ(CodeOf([&] { factory().OpenPackage(path, pkg::kPkgOpenRead, nullptr, &fail); }),
              c.state == 0 ? -1 : static_cast<int>(c.state));
  }
}

TEST_F(PackageUpdateTest, EnforcedMimetypeRule) {
  // Passed by pointer and declared before both packages, so it is destroyed after them.
  pkgtest::FixedOptions repair(0, 0, pkg::kPkgConformRepair);
  auto package = factory().OpenPackage(Path("enforce.ucf"), pkg::kPkgOpenCreate, nullptr, &repair);
  // Until "mimetype" has been written, asking for another entry is refused, both outside an update
  // and, as checked next, inside one.
  EXPECT_EQ(CodeOf([&] { package->GetFile("a", false); }), pkg::kErrConformance);
  package->BeginUpdate();
  EXPECT_EQ(CodeOf([&] { package->GetFile("a", false); }), pkg::kErrConformance);
  auto mimetype = package->GetFile("mimetype", false);
  EXPECT_EQ(CodeOf([&] { mimetype->OpenStream(pkg::kPkgModeOut, false); }), pkg::kErrConformance)
      << "deflated by default";
  mimetype->SetCompressionMethod(pkg::kPkgMethodStored);
  // Opening and closing the stream without writing a byte is enough to count as written: "a" is
  // accepted further down, and a second stream on "mimetype" is refused.
  mimetype->OpenStream(pkg::kPkgModeOut, false)->Close();
  EXPECT_EQ(CodeOf([&] { mimetype->OpenStream(pkg::kPkgModeOut, false); }), pkg::kErrConformance)
      << "written once";
  EXPECT_EQ(CodeOf([&] { mimetype->Remove(); }), pkg::kErrConformance);
  // -1 means that nothing was thrown. Asking for "a" was refused twice above; what has changed is
  // that "mimetype" is now there.
  EXPECT_EQ(CodeOf([&] { WriteEntry(*package, "a", "x"); }), -1);
  package->CommitUpdate();

  const std::string missing = Path("missing.zip");
  std::string out;
  ASSERT_EQ(pkgtest::RunPython("import sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr('a', 'x')\n",
                               missing, &out),
            0)
      << out;
  auto open = factory().OpenPackage(missing, pkg::kPkgOpenRead, nullptr, &repair);
  EXPECT_EQ(open->GetConformanceError(), pkg::kErrMissingMimetype);
  // Even an entry that exists cannot be fetched for reading while "mimetype" is missing.
  EXPECT_EQ(CodeOf([&] { open->GetFile("a", true); }), pkg::kErrConformance);
  EXPECT_EQ(CodeOf([&] { open->GetFile("mimetype", true); }), pkg::kErrConformance);
  // Asking with false, which allows a new entry, is accepted and clears the error by itself, with
  // no stream opened. This has to come after the two refusals, since it changes the state they
  // test.
  EXPECT_EQ(CodeOf([&] { open->GetFile("mimetype", false); }), -1);
  EXPECT_EQ(open->GetConformanceError(), 0u);
}

TEST_F(PackageUpdateTest, RepairWritesMimetypeFirstIntoTheNewFile) {
  const std::string path = Path("repair.zip");
  std::string out;
  // The source breaks the rule twice, with "mimetype" in second place and deflated, and its text
  // has a space before it and a newline after it.
  ASSERT_EQ(pkgtest::RunPython("import sys, zipfile\n"
                               "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                               "z.writestr('a', 'x')\n"
                               "z.writestr('mimetype', ' application/x-test\\n',"
                               " compress_type=zipfile.ZIP_DEFLATED)\n"
                               "z.close()\n",
                               path, &out),
            0)
      << out;
  pkgtest::FixedOptions repair(0, 0, pkg::kPkgConformRepair);
  const std::string fixed = Path("fixed.ucf");
  {
    auto package = factory().OpenPackage(path, pkg::kPkgOpenRead, nullptr, &repair);
    // The type is reported without the surrounding white space, and the saved entry below holds
    // that trimmed text too.
    EXPECT_EQ(package->GetMimeType(), "application/x-test");
    package->SaveAsPath(fixed, pkg::kPkgOpenCreate);
  }
  // Opened without the repair option, so the result 0 comes from the saved file itself: "mimetype"
  // is now first and stored.
  auto package = factory().OpenPackage(fixed, pkg::kPkgOpenRead);
  EXPECT_EQ(package->GetConformanceError(), 0u);
  EXPECT_EQ(ReadEntry(*package, "mimetype"), "application/x-test");
  EXPECT_EQ(ReadEntry(*package, "a"), "x");
  ExpectClean(fixed);
}

TEST_F(PackageUpdateTest, RecognisingPackageFiles) {
  const std::string zip = MakeBasic("real.ucf");
  struct Case {
    const char* name;
    std::string bytes;
    int result;  // 1 true, 0 false, else the code
  };
  // The answer rests on the first four bytes. "short" has three of them, and "endonly" is a full
  // 22-byte end record, the smallest archive there is, but does not start with an entry. The split
  // marker is reported as an exception and not as false.
  const Case cases[] = {
      {"local", "PK\3\4rest", 1},
      {"empty", "", 0},
      {"short", "PK\3", 0},
      {"split", "PK\7\x08rest", pkg::kErrSplitZip},
      {"endonly", std::string("PK\5\6") + std::string(18, '\0'), 0},
  };
  for (const auto& c : cases) {
    const std::string path = Path(c.name);
    testsupport::WriteFile(path, c.bytes);
    int got;
    // CodeOf would give -1 for true and false alike, so the answer and the code are gathered by
    // hand into one number.
    try {
      got = factory().IsPackagePath(path) ? 1 : 0;
    } catch (const pkg::PackageException& e) {
      got = e.GetErrorCode();
    }
    EXPECT_EQ(got, c.result) << c.name;
  }
  // Uses the file the loop wrote: what IsPackagePath turns down with false, OpenPackage refuses
  // with an exception.
  EXPECT_EQ(CodeOf([&] { factory().OpenPackage(Path("endonly"), pkg::kPkgOpenRead); }),
            pkg::kErrNotValidPackage);
  // A file that does not exist is an error, not a "no".
  EXPECT_EQ(CodeOf([&] { factory().IsPackagePath(Path("missing")); }), pkg::kErrRuntime);
}

}  // namespace
