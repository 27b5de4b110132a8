// The ZIP form of packages, changed in place: updates of archives made by
// Info-ZIP zip and by Python keep every untouched entry byte for byte, and an
// update that is not committed, or fails, leaves the archive as it was and no
// temporary file behind.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/zeblib/ZipPackageTestSupport.h"
#include "zeblib/PackageFactories.h"

namespace zeblib {
namespace {

namespace fs = std::filesystem;
using testsupport::EntryPath;
using testsupport::FileTimeOf;
using testsupport::FileURI;
using testsupport::FourCC;
using testsupport::ReadFile;
using ziptest::Quote;
using ziptest::ReadEntry;
using ziptest::WriteEntry;

// Checks an updated archive against its source: the tools accept it, the
// entries come in the order given, and every entry the update did not touch
// has the same local header, name, extra field and data as before.
const char kCompareArchives[] = R"(
import struct, sys, zipfile
old_path, new_path, order, touched = sys.argv[1], sys.argv[2], sys.argv[3].split(','), sys.argv[4].split(',')
def raw(path, info):
    data = open(path, 'rb').read()
    at = info.header_offset
    n, m = struct.unpack('<HH', data[at + 26:at + 30])
    end = at + 30 + n + m + info.compress_size
    if info.flag_bits & 8:
        end += 16 if data[end:end + 4] == b'PK\x07\x08' else 12
    return data[at:end]
old, new = zipfile.ZipFile(old_path), zipfile.ZipFile(new_path)
assert new.testzip() is None
assert new.namelist() == order, new.namelist()
assert new.infolist()[0].compress_type == 0 and new.infolist()[0].header_offset == 0
for info in old.infolist():
    if info.filename in touched or info.filename == 'mimetype':
        continue
    assert raw(old_path, info) == raw(new_path, new.getinfo(info.filename)), info.filename
)";

// The compare script splits this text at its commas and the shell takes it unquoted, so the names
// may hold no comma, space or shell sign.
std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

// The source files lie under "src" in the test's folder. SetUp only names the archive, so a test
// makes it first, by MakeZipArchive or its own means, and then updates it through BeginUpdate.
class ZipPackageUpdaterTest : public ziptest::ZipPackageTest {
 protected:
  void SetUp() override {
    ZipPackageTest::SetUp();
    // The length 3 is given because the literal starts with a NUL, which would otherwise end it at
    // once. With its 70000 further bytes "c/d.bin" is 70003 bytes long, more than 64 KiB.
    files_ = {{"a.txt", std::string(3000, 'a')},
              {"b.txt", "bee"},
              {"c/d.bin", std::string("\x00\x01\xFF", 3) + std::string(70000, 'd')},
              {"e.txt", "the quick brown fox\n"}};
    for (const auto& [name, data] : files_) testsupport::WriteFile(dir() / "src" / name, data);
    archive_ = dir() / "bag.zip";
  }

  // The order on the command line becomes the order of the entries, which CheckChanged counts on.
  // -D leaves out an entry for the folder "c", which would upset that order, and -n .bin stores
  // "c/d.bin" without deflating it. No "mimetype" goes in.
  void MakeZipArchive() {
    std::string log;
    ASSERT_EQ(testsupport::RunCommand("cd " + Quote(dir() / "src") + " && zip -q -r -D -n .bin " + Quote(archive_) +
                                          " a.txt b.txt c e.txt",
                                      &log),
              0)
        << log;
  }

  // Null when the archive does not open or the reader gives no updater. The updater is made before
  // the reader is destroyed on return, so it has to work without the reader from then on.
  std::unique_ptr<PackageUpdater> BeginUpdate() {
    std::unique_ptr<PackageReader> reader(CreatePackageReader(FileURI(archive_)));
    if (!reader) return nullptr;
    // The reader goes before the update ends, as the job-bag package does it.
    return std::unique_ptr<PackageUpdater>(reader->CreateUpdater());
  }

  // Replaces "a.txt", removes "b.txt" by another spelling and adds a stored
  // entry with Mac codes, then checks the archive against what it was.
  void UpdateAndCheck() {
    // Read now, since the commit puts the new archive at the same path.
    const std::string before = ReadFile(archive_);
    {
      std::unique_ptr<PackageUpdater> updater = BeginUpdate();
      ASSERT_TRUE(updater);
      ASSERT_TRUE(WriteEntry(*updater, "a.txt", "replaced"));
      EXPECT_EQ(updater->RemoveEntry(EntryPath("B.TXT")), kResultOk);
      // Removing a name the archive never had counts as success.
      EXPECT_EQ(updater->RemoveEntry(EntryPath("never/was.txt")), kResultOk);
      // The time is an even number of seconds, so the two-second steps of a ZIP entry's DOS time
      // give it back exactly.
      const EntryInfo info{FileTimeOf(1700000000), FourCC("TEXT"), FourCC("ttxt")};
      ASSERT_TRUE(WriteEntry(*updater, "new/n.txt", "new entry", false, &info));
      ASSERT_EQ(updater->Commit(), kResultOk);
    }
    CheckChanged(before);
  }

  void CheckChanged(const std::string& before) {
    // Written entries come first, in the order they were written, and the untouched ones follow in
    // their old order. So "new/n.txt" stands before "c/d.bin", and "b.txt" is gone.
    const std::vector<std::string> order = {"mimetype", "a.txt", "new/n.txt", "c/d.bin", "e.txt"};
    testsupport::WriteFile(dir() / "before.zip", before);
    std::string log;
    EXPECT_EQ(testsupport::RunCommand("unzip -t " + Quote(archive_), &log), 0) << log;
    // The last argument names the entries the script skips. "b.txt" must be among them, since the
    // script walks the old archive and would fail to find it in the new one. That leaves "c/d.bin"
    // and "e.txt" to be compared byte for byte.
    EXPECT_EQ(ziptest::RunPython(dir(), kCompareArchives,
                                 Quote(dir() / "before.zip") + " " + Quote(archive_) + " " + Join(order) +
                                     " a.txt,b.txt,new/n.txt",
                                 &log),
              0)
        << log;

    std::unique_ptr<PackageReader> reader(CreatePackageReader(FileURI(archive_)));
    ASSERT_TRUE(reader);
    EXPECT_EQ(ReadEntry(*reader, "a.txt"), "replaced");
    EXPECT_EQ(reader->GetEntryInfo(EntryPath("b.txt"), nullptr), kResultEntryNotFound);
    EXPECT_EQ(ReadEntry(*reader, "c/d.bin"), files_["c/d.bin"]);
    EXPECT_EQ(ReadEntry(*reader, "e.txt"), files_["e.txt"]);
    EntryInfo info;
    ASSERT_EQ(reader->GetEntryInfo(EntryPath("new/n.txt"), &info), kResultOk);
    EXPECT_EQ(info.time, FileTimeOf(1700000000));
    EXPECT_EQ(info.type, FourCC("TEXT"));
    EXPECT_EQ(info.creator, FourCC("ttxt"));
  }

  size_t TempFilesLeft() const {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(TmpDir())) {
      const std::string name = entry.path().filename().string();
      // The size test comes before substr because a shorter name would make size() - 4 wrap round:
      // for "zeb", 3 - 4 becomes a huge offset and substr throws. A name such as "zeb12temp"
      // counts, "zebtest" does not.
      if (name.rfind("zeb", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == "temp") ++count;
    }
    return count;
  }

  std::map<std::string, std::string> files_;
  fs::path archive_;
};

// The source has no "mimetype", yet the expected order starts with one: the update puts it in
// front.
TEST_F(ZipPackageUpdaterTest, UpdatesAnArchiveOfInfoZip) {
  MakeZipArchive();
  UpdateAndCheck();
  EXPECT_EQ(TempFilesLeft(), 0u);
}

// Here the methods are the other way round from the zip archive: "c/d.bin" is deflated and "e.txt"
// stored, so both kinds of untouched entry get copied in both forms.
TEST_F(ZipPackageUpdaterTest, UpdatesAnArchiveOfPythonAndKeepsItsMediaType) {
  const char kMake[] = R"(
import sys, zipfile
src = sys.argv[2]
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('mimetype', 'application/x-zeb')
    for n in ('a.txt', 'b.txt', 'c/d.bin', 'e.txt'):
        z.write(src + '/' + n, n, zipfile.ZIP_STORED if n == 'e.txt' else zipfile.ZIP_DEFLATED)
)";
  std::string log;
  ASSERT_EQ(ziptest::RunPython(dir(), kMake, Quote(archive_) + " " + Quote(dir() / "src"), &log), 0) << log;
  UpdateAndCheck();
  // A local header has 30 fixed bytes, then the name (8) and, with no extra field between, the
  // stored data (17). Finding both side by side at offset 30 shows the media type is first, stored
  // and unchanged.
  EXPECT_EQ(ReadFile(archive_).substr(30, 8 + 17), "mimetypeapplication/x-zeb");
}

TEST_F(ZipPackageUpdaterTest, UpdatesItsOwnArchiveStoredOrDeflatedAsAsked) {
  {
    std::unique_ptr<PackageWriter> writer(CreatePackageWriter(FileURI(archive_), vendra::tqs::TqString("x/y")));
    ASSERT_TRUE(writer);
    for (const auto& [name, data] : files_) ASSERT_TRUE(WriteEntry(*writer, name, data));
    ASSERT_EQ(writer->Commit(), kResultOk);
  }
  std::unique_ptr<PackageUpdater> updater = BeginUpdate();
  ASSERT_TRUE(updater);
  ASSERT_TRUE(WriteEntry(*updater, "stored.txt", std::string(500, 's'), false));
  ASSERT_TRUE(WriteEntry(*updater, "deflated.txt", std::string(500, 'f'), true));
  // A name that ends in a period gets no stream, and the refusal does not spoil the update: the
  // commit below still succeeds.
  EXPECT_FALSE(updater->OpenOutputStream(EntryPath("bad/name."), true, nullptr));
  ASSERT_EQ(updater->Commit(), kResultOk);
  updater.reset();
  const char kCheck[] = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
assert z.read('mimetype') == b'x/y'
assert z.getinfo('stored.txt').compress_type == 0 and z.getinfo('deflated.txt').compress_type == 8
assert z.read('deflated.txt') == b'f' * 500 and z.read('b.txt') == b'bee'
)";
  std::string log;
  EXPECT_EQ(ziptest::RunPython(dir(), kCheck, Quote(archive_), &log), 0) << log;
}

// The temporary file an update is written to is private, but the package it
// becomes keeps its own permissions.
TEST_F(ZipPackageUpdaterTest, UpdateKeepsThePermissionsOfThePackage) {
  MakeZipArchive();
  // Each round updates the result of the one before. 0644 and 0660 would show the temporary file's
  // private mode leaking through, 0600 a mode that was widened.
  for (fs::perms mode : {fs::perms(0644), fs::perms(0660), fs::perms(0600)}) {
    fs::permissions(archive_, mode);
    std::unique_ptr<PackageUpdater> updater = BeginUpdate();
    ASSERT_TRUE(updater);
    ASSERT_TRUE(WriteEntry(*updater, "a.txt", "replaced"));
    ASSERT_EQ(updater->Commit(), kResultOk);
    EXPECT_EQ(fs::status(archive_).permissions(), mode) << std::oct << static_cast<int>(mode);
  }
}

TEST_F(ZipPackageUpdaterTest, UncommittedUpdateChangesNothing) {
  MakeZipArchive();
  const std::string before = ReadFile(archive_);
  {
    std::unique_ptr<PackageUpdater> updater = BeginUpdate();
    ASSERT_TRUE(updater);
    ASSERT_TRUE(WriteEntry(*updater, "a.txt", "replaced"));
    // Also proves that TempFilesLeft sees the file while an update runs, so the zero at the end
    // means something.
    EXPECT_EQ(TempFilesLeft(), 1u);
  }
  {
    std::unique_ptr<PackageUpdater> updater = BeginUpdate();
    ASSERT_TRUE(updater);
    ASSERT_TRUE(WriteEntry(*updater, "a.txt", "replaced"));
    updater->Abort();
    // After Abort the updater is finished, and a late Commit reports failure instead of writing
    // the package.
    EXPECT_EQ(updater->Commit(), kResultFailed);
  }
  EXPECT_EQ(ReadFile(archive_), before);
  EXPECT_EQ(TempFilesLeft(), 0u);
}

// Makes the file size limit small for as long as it lives, so that writes past
// it fail as on a full disk instead of raising SIGXFSZ.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Ignored before the limit drops, since by default the signal ends the process. With it
    // ignored, the write that passes the limit returns an error.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit changes. A lowered hard limit could not be raised again by an ordinary
    // user, and the destructor could not restore it.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    // The limit goes back first, so no write can meet the small limit with the old handler in
    // place.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  void (*old_handler_)(int);
};

TEST_F(ZipPackageUpdaterTest, FailedCommitLeavesTheArchiveIntact) {
  // Random bytes hardly deflate, so the 300000 stay far above the 65536 the limit allows. The
  // fixed seed gives the same bytes on every run.
  std::mt19937 random(7);
  std::string noise(300000, '\0');
  for (char& c : noise) c = static_cast<char>(random());

  struct Case {
    const char* what;
    std::function<Result(PackageUpdater&)> commit;
  } cases[] = {
      {"entry stream still open",
       [](PackageUpdater& updater) {
         // Held in a local so that the entry is still open while Commit runs; it is released only
         // after the result is taken.
         SmartPtr<OutputStream> open = updater.OpenOutputStream(EntryPath("open.txt"), true, nullptr);
         return updater.Commit();
       }},
      {"disk full",
       [&](PackageUpdater& updater) {
         ScopedFileSizeLimit limit(64 * 1024);
         // The result is ignored because the failure may show here or only in Commit. The limit
         // lasts until the lambda returns, so it covers both.
         WriteEntry(updater, "noise.bin", noise, true);
         return updater.Commit();
       }},
  };
  MakeZipArchive();
  const std::string before = ReadFile(archive_);
  for (Case& c : cases) {
    std::unique_ptr<PackageUpdater> updater = BeginUpdate();
    ASSERT_TRUE(updater) << c.what;
    ASSERT_TRUE(WriteEntry(*updater, "a.txt", "replaced")) << c.what;
    EXPECT_NE(c.commit(*updater), kResultOk) << c.what;
    // The updater goes before the checks, so they see what is left once it has cleaned up.
    updater.reset();
    EXPECT_EQ(ReadFile(archive_), before) << c.what;
    EXPECT_EQ(TempFilesLeft(), 0u) << c.what;
  }
}

TEST_F(ZipPackageUpdaterTest, SourceEntryThatCannotBeCopiedFailsTheCommit) {
  ziptest::RawArchive raw;
  raw.Add("mimetype", "application/x-zeb");
  raw.Add("a.txt", "first");
  raw.Add("b.txt", "second");
  std::string bytes = raw.Build();
  // The local header of "b.txt" claims an extra field that runs past the archive.
  const size_t b_header = 30 + 8 + 17 + 30 + 5 + 5;
  ASSERT_EQ(bytes.substr(b_header + 30, 5), "b.txt");
  // Offset 28 of a local header holds the extra field's length. The central directory stays as it
  // was, so the archive still opens and the damage is met only when Commit copies "b.txt".
  ziptest::Patch16(bytes, b_header + 28, 0xFFFF);
  testsupport::WriteFile(archive_, bytes);

  std::unique_ptr<PackageUpdater> updater = BeginUpdate();
  ASSERT_TRUE(updater);
  ASSERT_TRUE(WriteEntry(*updater, "a.txt", "replaced"));
  EXPECT_EQ(updater->Commit(), kResultFailed);
  updater.reset();
  EXPECT_EQ(ReadFile(archive_), bytes);
  EXPECT_EQ(TempFilesLeft(), 0u);
}

TEST_F(ZipPackageUpdaterTest, NoUpdaterWhileAnEntryIsBeingRead) {
  MakeZipArchive();
  std::unique_ptr<PackageReader> reader(CreatePackageReader(FileURI(archive_)));
  ASSERT_TRUE(reader);
  SmartPtr<InputStream> reading = reader->OpenInputStream(EntryPath("e.txt"));
  ASSERT_TRUE(reading);
  // An open entry stream blocks the updater. Once the stream is released, the same reader gives
  // one.
  EXPECT_EQ(reader->CreateUpdater(), nullptr);
  reading.Reset();
  std::unique_ptr<PackageUpdater> updater(reader->CreateUpdater());
  EXPECT_TRUE(updater);
}

// The temporary file and the package are often on different file systems.
TEST_F(ZipPackageUpdaterTest, CommitsAcrossFileSystems) {
  struct stat here {};
  struct stat shm {};
  // The commit has to cross from /dev/shm to the archive's folder, where a plain rename cannot
  // work. With equal device numbers there would be nothing to test.
  if (stat(dir().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  // An array, not a pointer to a literal, because mkdtemp writes the final name over the X's.
  char place[] = "/dev/shm/zebtestXXXXXX";
  ASSERT_NE(mkdtemp(place), nullptr);
  const fs::path other = place;
  // Used as a scope guard: the deleter removes the folder, also when an assertion ends the test
  // early, and does not free the path. Declared after "other", it runs while that path still
  // exists.
  std::unique_ptr<const fs::path, void (*)(const fs::path*)> cleanup(&other,
                                                                       [](const fs::path* p) { fs::remove_all(*p); });
  // Copied into a string, since setenv may invalidate the text getenv points to.
  const std::string saved_tmpdir = std::getenv("TMPDIR");
  setenv("TMPDIR", other.c_str(), 1);
  MakeZipArchive();
  // A failed assertion in there returns only from the helper, so TMPDIR is still put back below.
  UpdateAndCheck();
  setenv("TMPDIR", saved_tmpdir.c_str(), 1);
  // Stricter than TempFilesLeft: nothing may remain in the folder, whatever its name.
  EXPECT_TRUE(fs::is_empty(other));
}

}  // namespace
}  // namespace zeblib
