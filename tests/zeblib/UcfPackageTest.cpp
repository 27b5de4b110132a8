// The UCF form of a package: the reader and writer over the UCF package
// library, checked against python's zipfile and unzip and against archives
// they make.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

#include "pkg/PackageException.h"
#include "pkg/IPkgStream.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/PkgPropertyId.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "tests/support/TempDir.h"
#include "tests/zeblib/ExplodeTestSupport.h"
#include "tests/zeblib/JobBagTestSupport.h"
#include "tests/zeblib/UcfPackageTestSupport.h"
#include "tests/zeblib/ZipTestSupport.h"
#include "zeblib/ExplodePackage.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagPackageImpl.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/StreamFactories.h"
#include "zeblib/UcfPackage.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EntryPath;
using testsupport::FileTimeOf;
using testsupport::FileURI;
using testsupport::FourCC;
using testsupport::LocalFileTime;
using zeblib::EntryInfo;
using zeblib::SmartPtr;
using ziptest::Quote;

// Also passed to the python scripts as an argument or compared with their output, so the stored
// mimetype is checked against this one string.
constexpr char kMime[] = "application/vnd.test.jobbag";

// The package library takes its temporary folder once, when its singletons
// are made: make them while TMPDIR is the program's scratch folder, which
// outlives every test, whichever test of this program reaches a UCF package
// first.
class PackageLibraryEnvironment : public ::testing::Environment {
 public:
  // googletest runs this after main has started and before the first test, so it comes ahead of
  // any fixture that sets up a folder of its own.
  void SetUp() override { pkg::zip::ZipPackageFactory::GetInstance(); }
};
// Initialising this variable is what registers the environment, before main runs the tests.
// googletest takes ownership of the object and deletes it; nothing reads the pointer, hence
// maybe_unused.
[[maybe_unused]] ::testing::Environment* const kPackageLibrary =
    ::testing::AddGlobalTestEnvironment(new PackageLibraryEnvironment);

class UcfPackageTest : public testsupport::TempDirTest {
 protected:
  // A zone with summer time, because DOS stamps are local time: a conversion that ignored the
  // summer offset would put the July entry an hour off.
  testsupport::ScopedTimeZone zone_{testsupport::kSummerTimeZone};

  // The info pointer is not owned. What it points to has to live until WritePackage returns, and
  // null means the entry is written without a record.
  struct Entry {
    std::string path;
    std::string data;
    const EntryInfo* info = nullptr;
  };

  // Writes a package of `entries` through the UCF writer.
  fs::path WritePackage(const std::string& name, const std::vector<Entry>& entries) {
    fs::path file = dir() / name;
    std::unique_ptr<zeblib::PackageWriter> writer(zeblib::CreateUcfPackageWriter());
    EXPECT_EQ(writer->Create(FileURI(file), kMime), zeblib::kResultOk);
    for (const Entry& e : entries) {
      // The stream is released at the end of each turn, so one entry is finished before the next
      // is opened and all are finished before Commit.
      SmartPtr<zeblib::OutputStream> out = writer->OpenOutputStream(EntryPath(e.path), true, e.info);
      EXPECT_TRUE(out) << e.path;
      // EXPECT does not leave the function, so a refused entry has to be skipped here or the Write
      // below would go through a null pointer.
      if (!out) continue;
      EXPECT_EQ(out->Write(e.data.data(), static_cast<uint32_t>(e.data.size())), e.data.size());
    }
    EXPECT_EQ(writer->Commit(), zeblib::kResultOk);
    return file;
  }

  // A failed Open is recorded but the reader is still returned, so callers need no null check.
  std::unique_ptr<zeblib::PackageReader> OpenReader(const fs::path& file) {
    std::unique_ptr<zeblib::PackageReader> reader(zeblib::CreateUcfPackageReader());
    EXPECT_EQ(reader->Open(FileURI(file)), zeblib::kResultOk);
    return reader;
  }

  // Gives "<null>" for an entry that gets no stream, to keep it apart from an empty entry.
  static std::string ReadEntry(zeblib::PackageReader& reader, const std::string& path) {
    SmartPtr<zeblib::InputStream> in = reader.OpenInputStream(EntryPath(path));
    return in ? ziptest::ReadAll(*in) : "<null>";
  }

  // The text of one zip-level property, read by the package library itself.
  static std::string RawProperty(const fs::path& file, const std::string& entry, uint32_t key) {
    // Goes past the UCF reader, so a test can tell what the file really holds from what the reader
    // makes of it.
    auto package = pkg::zip::ZipPackageFactory::GetInstance()->OpenPackage(file.string(), 1);
    return package->GetFile(entry, true)->GetProperty(key);
  }
};

TEST_F(UcfPackageTest, WrittenPackagePassesTheToolsAndReadsBack) {
  // The odd second is deliberate: DOS time counts in steps of two, so 45 has to come back as 44.
  // The literal 1752478245 passed to python below is this same moment, 07:30:45 UTC, two hours
  // behind the test zone in July; the two must be changed together.
  const uint64_t summer = LocalFileTime(2025, 7, 14, 9, 30, 45);
  const EntryInfo text{summer, FourCC("TEXT"), FourCC("ttxt")};
  // A type without a creator: the checks below expect no type and creator property in the file and
  // 0 for both on reading. The time, 29 February with an even second, has to survive unchanged.
  const EntryInfo typeOnly{LocalFileTime(2024, 2, 29, 23, 59, 58), FourCC("PNGf"), 0};
  const std::string big(200000, 'z');
  const fs::path file = WritePackage("out.ucf", {{"Manifest.fvjb", "<manifest/>"},
                                                 {"assets/a.txt", "alpha", &text},
                                                 {"assets/sub/pic.png", "png!", &typeOnly},
                                                 {"big.bin", big}});

  std::string log;
  EXPECT_EQ(testsupport::RunCommand("unzip -t " + Quote(file), &log), 0) << log;
  // The script walks the extra field by hand: two bytes of id, two of length, then the data. It
  // wants id 0x2705 to hold exactly ZPIT and TEXTttxt, 12 bytes. The expected seconds are rounded
  // down, 45 // 2 * 2 = 44.
  const std::string py = R"(
import sys, time, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
first = z.infolist()[0]
assert first.filename == 'mimetype' and first.compress_type == 0 and first.header_offset == 0, first
assert z.read('mimetype') == sys.argv[2].encode()
i = z.getinfo('assets/a.txt')
extra, fields = i.extra, {}
while len(extra) >= 4:
    tag, size = int.from_bytes(extra[0:2], 'little'), int.from_bytes(extra[2:4], 'little')
    fields[tag] = extra[4:4 + size]
    extra = extra[4 + size:]
assert fields.get(0x2705) == b'ZPIT' + b'TEXTttxt', fields
t = time.localtime(int(sys.argv[3]))
assert i.date_time == (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec // 2 * 2), i.date_time
print(' '.join(n.filename for n in z.infolist()))
)";
  ASSERT_EQ(ziptest::RunPython(dir(), py, Quote(file) + " " + kMime + " 1752478245", &log), 0) << log;
  // The directory lists the entries in the order of writing, after mimetype, and holds no
  // properties document.
  EXPECT_EQ(log, "mimetype Manifest.fvjb assets/a.txt assets/sub/pic.png big.bin\n");
  // The hex of the eight characters TEXTttxt.
  EXPECT_EQ(RawProperty(file, "assets/a.txt", pkg::PkgPropTypeCreator), "5445585474747874");
  EXPECT_EQ(RawProperty(file, "assets/sub/pic.png", pkg::PkgPropTypeCreator), "");

  std::unique_ptr<zeblib::PackageReader> reader = OpenReader(file);
  EXPECT_TRUE(reader->IsUcf());
  // A UCF package offers no updater, so callers have to cope with null here.
  EXPECT_EQ(reader->CreateUpdater(), nullptr);
  testsupport::CollectingEnumerator names;
  reader->Enumerate(names);
  // mimetype is in the file but is not handed on as an entry.
  EXPECT_EQ(names.paths,
            (std::set<std::string>{"Manifest.fvjb", "assets/a.txt", "assets/sub/pic.png", "big.bin"}));
  EXPECT_EQ(ReadEntry(*reader, "assets/a.txt"), "alpha");
  EXPECT_EQ(ReadEntry(*reader, "big.bin"), big);

  EntryInfo info;
  ASSERT_EQ(reader->GetEntryInfo(EntryPath("assets/a.txt"), &info), zeblib::kResultOk);
  // Times count in units of 100 ns, so 10000000 is one second.
  EXPECT_EQ(info.time, summer - 10000000);  // 45 s is kept as 44 s
  EXPECT_EQ(info.type, FourCC("TEXT"));
  EXPECT_EQ(info.creator, FourCC("ttxt"));
  // Cleared so that the zeros checked below cannot be mistaken for, or hidden by, values left from
  // the entry before.
  info = EntryInfo{};
  ASSERT_EQ(reader->GetEntryInfo(EntryPath("assets/sub/pic.png"), &info), zeblib::kResultOk);
  EXPECT_EQ(info.time, typeOnly.time);
  EXPECT_EQ(info.type, 0u);
  EXPECT_EQ(info.creator, 0u);
}

TEST_F(UcfPackageTest, EntryTimesDosCannotHoldAreClampedNotRefused) {
  const EntryInfo unknown{0, 0, 0};
  // 1970 lies before 1980, the first year a DOS date can express, so it is raised to 1 January
  // 1980. The zero time of the record above ends up there too.
  const EntryInfo epoch{FileTimeOf(0), FourCC("TEXT"), FourCC("ttxt")};
  // The year field has seven bits, so the last year is 1980 + 127 = 2107; 2150 is brought down to
  // the last moment of it.
  const EntryInfo future{LocalFileTime(2150, 6, 1, 12, 0, 0), 0, 0};
  const fs::path file = WritePackage("times.ucf", {{"unknown", "u", &unknown},
                                                   {"epoch", "e", &epoch},
                                                   {"future", "f", &future},
                                                   {"none", "n", nullptr}});
  std::unique_ptr<zeblib::PackageReader> reader = OpenReader(file);
  struct Case {
    const char* path;
    uint64_t time;
  };
  // The upper bound ends in 58 seconds, not 59, since that is the last two-second step of a
  // minute.
  for (const Case& c : {Case{"unknown", LocalFileTime(1980, 1, 1, 0, 0, 0)}, Case{"epoch", LocalFileTime(1980, 1, 1, 0, 0, 0)},
                        Case{"future", LocalFileTime(2107, 12, 31, 23, 59, 58)}}) {
    EntryInfo info;
    ASSERT_EQ(reader->GetEntryInfo(EntryPath(c.path), &info), zeblib::kResultOk) << c.path;
    EXPECT_EQ(info.time, c.time) << c.path;
    // The data of these entries is the first letter of their path, so "epoch" reads as "e".
    EXPECT_EQ(ReadEntry(*reader, c.path), std::string(1, c.path[0]));
  }
  // Without a record the entry gets the library's own time for a new entry:
  // some real time, not a refusal.
  EntryInfo info;
  ASSERT_EQ(reader->GetEntryInfo(EntryPath("none"), &info), zeblib::kResultOk);
  EXPECT_GT(info.time, LocalFileTime(1980, 1, 1, 0, 0, 0));
}

TEST_F(UcfPackageTest, MissingEntriesAreNotFoundAndNeverMade) {
  const fs::path file = WritePackage("p.ucf", {{"a.txt", "a"}, {"d/b.txt", "b"}});
  std::unique_ptr<zeblib::PackageReader> reader = OpenReader(file);
  // A folder is no entry, with or without its slash; case counts; and a path that climbs out is
  // not folded back onto a.txt, nor is an empty one accepted.
  for (const char* path : {"nowhere", "d", "d/", "A.TXT", "d/nowhere", "../a.txt", ""}) {
    EntryInfo info;
    EXPECT_FALSE(reader->OpenInputStream(EntryPath(path))) << path;
    EXPECT_EQ(reader->GetEntryInfo(EntryPath(path), &info), zeblib::kResultEntryNotFound) << path;
    // The info pointer may be null, which makes the call a plain test of existence.
    EXPECT_EQ(reader->GetEntryInfo(EntryPath(path), nullptr), zeblib::kResultEntryNotFound) << path;
  }
  EXPECT_EQ(reader->GetEntryInfo(EntryPath("d/b.txt"), nullptr), zeblib::kResultOk);
  // Listed after the failed lookups, because a lookup in the package library can make an entry:
  // none of the names tried above may turn up.
  testsupport::CollectingEnumerator names;
  reader->Enumerate(names);
  EXPECT_EQ(names.paths, (std::set<std::string>{"a.txt", "d/b.txt"}));

  std::unique_ptr<zeblib::PackageWriter> writer(zeblib::CreateUcfPackageWriter());
  ASSERT_EQ(writer->Create(FileURI(dir() / "w.ucf"), kMime), zeblib::kResultOk);
  // Asked before any entry exists, so removing from a package without entries is covered as well.
  EXPECT_EQ(writer->RemoveEntry(EntryPath("nowhere")), zeblib::kResultEntryNotFound);
  {
    // The braces release the stream, which finishes the entry before it is removed below.
    SmartPtr<zeblib::OutputStream> out = writer->OpenOutputStream(EntryPath("gone.txt"), true, nullptr);
    ASSERT_TRUE(out);
    out->Write("x", 1);
  }
  {
    SmartPtr<zeblib::OutputStream> out = writer->OpenOutputStream(EntryPath("kept.txt"), true, nullptr);
    ASSERT_TRUE(out);
    out->Write("k", 1);
  }
  EXPECT_EQ(writer->RemoveEntry(EntryPath("gone.txt")), zeblib::kResultOk);
  // The first removal took the entry away, so the second finds nothing, and the commit after it
  // still succeeds.
  EXPECT_EQ(writer->RemoveEntry(EntryPath("gone.txt")), zeblib::kResultEntryNotFound);
  ASSERT_EQ(writer->Commit(), zeblib::kResultOk);
  std::string log;
  // A removal has to leave a sound archive behind, without the removed data upsetting the records.
  EXPECT_EQ(testsupport::RunCommand("unzip -t " + Quote(dir() / "w.ucf"), &log), 0) << log;
  std::unique_ptr<zeblib::PackageReader> written = OpenReader(dir() / "w.ucf");
  EXPECT_EQ(ReadEntry(*written, "kept.txt"), "k");
  EXPECT_FALSE(written->OpenInputStream(EntryPath("gone.txt")));
  testsupport::CollectingEnumerator listed;
  written->Enumerate(listed);
  EXPECT_EQ(listed.paths, (std::set<std::string>{"kept.txt"}));
}

TEST_F(UcfPackageTest, OpenAndCreateFailures) {
  testsupport::WriteFile(dir() / "not.zip", "this is no archive");
  fs::create_directories(dir() / "folder");
  // In order: no such file, a file that is no archive, a folder, a URI that names no local file,
  // and a URI without content. All give the same Result, so only LastError can tell them apart.
  for (const zeblib::URI& uri : {FileURI(dir() / "missing.ucf"), FileURI(dir() / "not.zip"), FileURI(dir() / "folder"),
                                 zeblib::URI("http://example.com/a.ucf"), zeblib::URI()}) {
    std::unique_ptr<zeblib::PackageReader> reader(zeblib::CreateUcfPackageReader());
    EXPECT_EQ(reader->Open(uri), zeblib::kResultFailed) << uri.ToString();
    EXPECT_NE(reader->LastError(), "") << uri.ToString();
    // A reader whose Open failed can still be called: it answers as if the package had no entries.
    EXPECT_FALSE(reader->OpenInputStream(EntryPath("a")));
    EXPECT_EQ(reader->GetEntryInfo(EntryPath("a"), nullptr), zeblib::kResultEntryNotFound);
  }
  // Create does not make missing parent folders, and it refuses a URI that is not a file.
  for (const zeblib::URI& uri : {FileURI(dir() / "no" / "such" / "folder.ucf"), zeblib::URI("http://example.com/a")}) {
    std::unique_ptr<zeblib::PackageWriter> writer(zeblib::CreateUcfPackageWriter());
    EXPECT_EQ(writer->Create(uri, kMime), zeblib::kResultFailed) << uri.ToString();
    EXPECT_FALSE(writer->OpenOutputStream(EntryPath("a"), true, nullptr));
    // After a failed Create the writer hands out no stream, and Commit has to fail too, so a
    // caller who checks just the last call still learns of it.
    EXPECT_EQ(writer->Commit(), zeblib::kResultFailed);
  }
}

// The package library's reason and code are kept, for the reader and for
// whoever opens the file as a job bag; the Result stays the bare code.
TEST_F(UcfPackageTest, KeepsThePackageLibrarysReason) {
  const fs::path file = WritePackage("bad.ucf", {{"a.txt", "a"}});
  std::string bytes = testsupport::ReadFile(file);
  // Finds the signature of the last central directory record. The search goes backwards because
  // the entries' data and local headers come first in the file.
  const size_t central = bytes.rfind(std::string("PK\x01\x02", 4));
  ASSERT_NE(central, std::string::npos);
  // Spoils the fourth byte of the signature, so the directory no longer starts a record where the
  // end record says it does.
  bytes[central + 3] = '\x09';
  testsupport::WriteFile(file, bytes);

  std::unique_ptr<zeblib::PackageReader> reader(zeblib::CreateUcfPackageReader());
  EXPECT_EQ(reader->Open(FileURI(file)), zeblib::kResultFailed);
  const std::string reason = reader->LastError();
  EXPECT_NE(reason.find("(package error "), std::string::npos) << reason;

  std::string why;
  // The job bag must pass on the very text the reader gave, not a general one.
  EXPECT_FALSE(zeblib::JobBag::Open(FileURI(file), 0, &why));
  EXPECT_EQ(why, reason);

  std::unique_ptr<zeblib::PackageReader> good(zeblib::CreateUcfPackageReader());
  ASSERT_EQ(good->Open(FileURI(WritePackage("good.ucf", {{"a.txt", "a"}}))), zeblib::kResultOk);
  // After a successful Open the reason is empty. The failed lookup that follows sets one of its
  // own, without a package error code.
  EXPECT_EQ(good->LastError(), "");
  EXPECT_FALSE(good->OpenInputStream(EntryPath("missing")));
  EXPECT_EQ(good->LastError(), "Entry not found");
}

TEST_F(UcfPackageTest, StreamsSeekTellAndReadToTheEnd) {
  const std::string data = "0123456789abcdefghij";
  const fs::path file = WritePackage("s.ucf", {{"s.txt", data}});
  std::unique_ptr<zeblib::PackageReader> reader = OpenReader(file);
  SmartPtr<zeblib::InputStream> in = reader->OpenInputStream(EntryPath("s.txt"));
  ASSERT_TRUE(in);
  char buffer[64] = {};
  EXPECT_EQ(in->Read(buffer, 5), 5u);
  EXPECT_EQ(in->Tell(), 5);
  // 5 of the 20 bytes are gone, so a request for 64 yields the remaining 15: a short count is no
  // error.
  EXPECT_EQ(in->Read(buffer, 64), 15u);
  EXPECT_EQ(std::string(buffer, 15), data.substr(5));
  // At the end a read gives 0, and ReadFailed is what tells this from a failure.
  EXPECT_EQ(in->Read(buffer, 64), 0u);
  EXPECT_FALSE(in->ReadFailed());
  ASSERT_TRUE(in->Rewind());
  EXPECT_EQ(in->Tell(), 0);
  EXPECT_EQ(in->Read(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "012");
  // Four before the end of 20 is offset 16, where "ghij" starts. Seeking has to work although the
  // stream has been read to its end before.
  ASSERT_TRUE(in->Seek(-4, zeblib::kSeekEnd));
  EXPECT_EQ(in->Read(buffer, 64), 4u);
  EXPECT_EQ(std::string(buffer, 4), "ghij");
  // Offset 2 and then 3 further on is offset 5, the character '5'.
  ASSERT_TRUE(in->Seek(2, zeblib::kSeekBegin));
  ASSERT_TRUE(in->Seek(3, zeblib::kSeekCurrent));
  EXPECT_EQ(in->Read(buffer, 1), 1u);
  EXPECT_EQ(buffer[0], '5');
  // A target before the start is refused rather than moved to 0.
  EXPECT_FALSE(in->Seek(-100, zeblib::kSeekBegin));
}

TEST_F(UcfPackageTest, DamagedDataIsAFailedReadNotTheEnd) {
  // Both storage methods are tried, each with damage that opening the package does not notice.
  for (bool compress : {false, true}) {
    const fs::path file = dir() / (compress ? "deflated.ucf" : "stored.ucf");
    const std::string py = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/test')
    z.writestr('d.txt', 'd' * 3000, compress_type=zipfile.ZIP_DEFLATED if sys.argv[2] == '1' else zipfile.ZIP_STORED)
)";
    std::string log;
    ASSERT_EQ(ziptest::RunPython(dir(), py, Quote(file) + (compress ? " 1" : " 0"), &log), 0) << log;
    std::string bytes = testsupport::ReadFile(file);
    if (compress) {
      // Data that inflates well but is not what the records promise.
      const size_t central = bytes.rfind("PK\x01\x02");
      // Offset 42 of a central record holds the position of the local header. The record found is
      // that of d.txt, as it was added last.
      const size_t local = ziptest::Get32(bytes, central + 42);
      // Offset 16 of the central record and offset 14 of the local header hold the CRC. Both get
      // the same flipped bit, so they still agree with each other and just the inflated data
      // disagrees.
      ziptest::Patch32(bytes, central + 16, ziptest::Get32(bytes, central + 16) ^ 1);
      ziptest::Patch32(bytes, local + 14, ziptest::Get32(bytes, local + 14) ^ 1);
    } else {
      // The last data byte, just before the central directory.
      const size_t directory = ziptest::Get32(bytes, bytes.rfind("PK\x05\x06") + 16);
      // The end record's field at offset 16 is the start of the directory. d.txt was written last,
      // so the byte before it ends its data: 'd' (0x64) becomes 'e' (0x65), and the CRC no longer
      // fits.
      bytes[directory - 1] = static_cast<char>(bytes[directory - 1] ^ 0x01);
    }
    testsupport::WriteFile(file, bytes);

    // Open and the lookup still succeed; the damage shows when the data is read.
    std::unique_ptr<zeblib::PackageReader> reader = OpenReader(file);
    SmartPtr<zeblib::InputStream> in = reader->OpenInputStream(EntryPath("d.txt"));
    ASSERT_TRUE(in);
    // What was read does not matter here: the stream has to be drained, since the CRC can be
    // judged only at the end.
    ziptest::ReadAll(*in);
    EXPECT_TRUE(in->ReadFailed()) << compress;
    // A fresh stream, as the first one is already spent and marked as failed.
    SmartPtr<zeblib::InputStream> again = reader->OpenInputStream(EntryPath("d.txt"));
    ASSERT_TRUE(again);
    auto sink = zeblib::MakeSmart<testsupport::MemoryOutputStream>();
    // CopyStream must turn the failed read into an error of its own, or a copy of damaged data
    // would pass for a whole one.
    EXPECT_EQ(zeblib::CopyStream(again.Get(), sink.Get()), zeblib::kResultIOError) << compress;
  }
}

TEST_F(UcfPackageTest, AnEntryThatCannotMoveIsStillWrittenWhole) {
  const fs::path file = dir() / "w.ucf";
  {
    std::unique_ptr<zeblib::PackageWriter> writer(zeblib::CreateUcfPackageWriter());
    ASSERT_EQ(writer->Create(FileURI(file), kMime), zeblib::kResultOk);
    SmartPtr<zeblib::OutputStream> out = writer->OpenOutputStream(EntryPath("e.txt"), true, nullptr);
    ASSERT_TRUE(out);
    // Nothing is written yet, so going to the start asks for no movement and succeeds.
    EXPECT_TRUE(out->Rewind()) << "already there";
    ASSERT_EQ(out->Write("abc", 3), 3u);
    EXPECT_EQ(out->Tell(), 3);
    // Written straight into the package: the entry cannot go back.
    EXPECT_FALSE(out->Seek(0, zeblib::kSeekBegin));
    // The refused seek leaves the position where it was, so the next write carries on after "abc".
    EXPECT_EQ(out->Tell(), 3);
    ASSERT_EQ(out->Write("def", 3), 3u);
    // The entry is finished on release, so this has to come before the commit.
    out.Reset();
    ASSERT_EQ(writer->Commit(), zeblib::kResultOk);
  }
  std::string log;
  EXPECT_EQ(testsupport::RunCommand("unzip -t " + Quote(file), &log), 0) << log;
  EXPECT_EQ(ReadEntry(*OpenReader(file), "e.txt"), "abcdef");
}

// A library stream whose buffer takes nothing, as a full disk would.
class RefusingBuffer : public std::streambuf {
 protected:
  // The buffer has no put area of its own, so each character ends up here, and eof makes the
  // stream report a failed write.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

// Stands in for an entry stream of the package library and lets the test see how the wrapper
// treats it: writes fail, and Close counts its calls and can be told to throw.
class RefusingPkgStream : public pkg::IPkgStream {
 public:
  RefusingPkgStream() : pkg::IPkgStream(&buffer_) {}
  void Close() override {
    // Counted before the throw, so a close that fails is counted as well.
    ++closes;
    if (close_fails) throw pkg::PackageException(pkg::kErrFileSizeTooBig);
  }
  pkg::IPkgFile* GetFile() const override { return nullptr; }
  int closes = 0;
  bool close_fails = false;

 private:
  RefusingBuffer buffer_;
};

TEST(UcfPackageStreamTest, AFailedWriteReturnsZeroAndReleasingCloses) {
  for (bool close_fails : {false, true}) {
    SCOPED_TRACE(close_fails);
    // The test keeps a share of its own, so it can still read the count after the wrapper has
    // gone.
    auto library = std::make_shared<RefusingPkgStream>();
    library->close_fails = close_fails;
    // A flag shared between an output stream and its writer: the stream sets it, and the writer
    // can look at it after the stream is gone.
    auto entry_failed = std::make_shared<bool>(false);
    {
      auto out = zeblib::MakeSmart<zeblib::UcfPackageWriter::UCFPackageOutputStream>(library, entry_failed);
      EXPECT_EQ(out->Write("abc", 3), 0u);
      // The second write meets a stream already in its failed state and must report 0 again, with
      // no exception.
      EXPECT_EQ(out->Write("abc", 3), 0u);
      // A failed write leaves the closing to the release of the wrapper.
      EXPECT_EQ(library->closes, 0);
    }
    // Closed once, also when Close throws: the exception has to be caught inside the wrapper, as
    // it happens during release.
    EXPECT_EQ(library->closes, 1);
    // An entry that could not be finished is told to the writer, whose
    // commit then fails.
    EXPECT_EQ(*entry_failed, close_fails);
  }
}

// Writes that fail only when an entry is finished, as on a disk that fills
// up just then: the package file may grow by `room` bytes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t limit) {
    // The default action of this signal ends the process. With it ignored, a write past the limit
    // simply fails with an error.
    old_signal_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit now = old_;
    // Just the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without special rights.
    now.rlim_cur = static_cast<rlim_t>(limit);
    setrlimit(RLIMIT_FSIZE, &now);
  }
  ~FileSizeLimit() {
    // Undone in reverse order: the limit goes up first, so the signal's old action is not back
    // while the low limit still holds.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_signal_);
  }
  // A copy would restore the old settings a second time, perhaps in the middle of another limit's
  // life.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_signal_)(int) = nullptr;
};

TEST_F(UcfPackageTest, AnEntryThatCannotBeFinishedFailsTheCommit) {
  const fs::path file = dir() / "cut.ucf";
  std::unique_ptr<zeblib::PackageWriter> writer(zeblib::CreateUcfPackageWriter());
  ASSERT_EQ(writer->Create(FileURI(file), kMime), zeblib::kResultOk);
  SmartPtr<zeblib::OutputStream> out = writer->OpenOutputStream(EntryPath("e.bin"), true, nullptr);
  ASSERT_TRUE(out);
  // Less than deflate keeps back until the entry ends.
  const std::string data = ziptest::Random(20000, 7);
  ASSERT_EQ(out->Write(data.data(), static_cast<uint32_t>(data.size())), data.size());
  {
    // The limit of 8192 bytes covers just the release of the stream. Random data hardly shrinks,
    // so the 20000 bytes cannot fit and the entry cannot be finished.
    FileSizeLimit limit(8192);
    out.Reset();
  }
  // The limit is lifted again by now, so the failure has to come from what the writer remembers of
  // the entry, not from a new write error.
  EXPECT_EQ(writer->Commit(), zeblib::kResultFailed);
  std::string log;
  // Nor may the file that is left pass for a sound archive.
  EXPECT_NE(testsupport::RunCommand("unzip -t " + Quote(file) + " 2>&1", &log), 0) << log;
}

#if defined(__SANITIZE_ADDRESS__)
// The macro is defined when the program is built with AddressSanitizer.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Slow: 4.5 GiB go through deflate, and through inflate in each tool. An
// entry whose size is known only once it is written still gets a local
// header that holds its sizes.
TEST_F(UcfPackageTest, SlowFourAndAHalfGiBEntryPassesTheTools) {
  // GTEST_SKIP leaves the test here, before the large files are made.
  if (kSanitized) GTEST_SKIP() << "too slow under the sanitizers";
  // 4500 MiB is 4718592000 bytes, above the 4294967295 that a 32-bit size field can hold, so the
  // entry needs the ZIP64 fields. The ull suffix keeps the shift from overflowing an int.
  constexpr uint64_t kSize = 4500ull << 20;
  const fs::path source = dir() / "sparse.bin";
  testsupport::WriteFile(source, "");
  // Growing an empty file fills it with zeros, which file systems with sparse files keep without
  // using the space.
  fs::resize_file(source, kSize);
  const fs::path file = dir() / "big.ucf";
  {
    std::unique_ptr<zeblib::PackageWriter> writer(zeblib::CreateUcfPackageWriter());
    ASSERT_EQ(writer->Create(FileURI(file), kMime), zeblib::kResultOk);
    SmartPtr<zeblib::OutputStream> out = writer->OpenOutputStream(EntryPath("assets/big.bin"), true, nullptr);
    SmartPtr<zeblib::InputStream> in = zeblib::CreateInputStreamForURI(FileURI(source));
    ASSERT_TRUE(out && in);
    ASSERT_EQ(zeblib::CopyStream(in.Get(), out.Get(), 1 << 20), zeblib::kResultOk);
    // Both streams go before the commit; releasing the output one finishes the entry.
    in.Reset();
    out.Reset();
    ASSERT_EQ(writer->Commit(), zeblib::kResultOk);
  }
  std::string log;
  EXPECT_EQ(testsupport::RunCommand("unzip -tq " + Quote(file) + " 2>&1", &log), 0) << log;
  // 7zz is an extra check, made just where the tool is installed.
  if (testsupport::RunCommand("command -v 7zz >/dev/null 2>&1") == 0) {
    EXPECT_EQ(testsupport::RunCommand("7zz t " + Quote(file) + " 2>&1", &log), 0) << log;
    // Checked apart from the exit status, so that a remark about the headers fails the test even
    // if 7zz ends with 0.
    EXPECT_EQ(log.find("Headers Error"), std::string::npos) << log;
  }
  const std::string py = R"(
import sys, zipfile
i = zipfile.ZipFile(sys.argv[1]).getinfo('assets/big.bin')
assert i.file_size == int(sys.argv[2]), i
)";
  EXPECT_EQ(ziptest::RunPython(dir(), py, Quote(file) + " " + std::to_string(kSize), &log), 0) << log;
}

// The job bag's tree folds folders that differ only in case into one; what
// it lists there still reads, under each entry's own name.
// Folders that differ only in case explode into one. Of two files that do,
// only the first can be written: the explode writes everything else, then
// fails, with no manifest. (Our own writer refuses such names, so the
// package library writes the package here.)
TEST_F(UcfPackageTest, FoldersThatDifferInCaseExplodeWhole) {
  // The label also names the package file and the target folder, so the two cases do not meet on
  // disk.
  const struct {
    const char* label;
    bool files_clash;
  } cases[] = {{"folders", false}, {"folders and files", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path file = dir() / (std::string(c.label) + ".ucf");
    {
      auto made = pkg::zip::ZipPackageFactory::GetInstance()->CreatePackage(file.string(), kMime, true);
      std::vector<std::pair<std::string, std::string>> entries = {
          {"Manifest.fvjb", testsupport::ManifestText({})}, {"Assets/b.txt", "b"}, {"assets/a.txt", "a"},
          {"a.txt", "first"}};
      // Placed between a.txt and z.txt: z.txt can turn up in the result only if the explode goes
      // on after the clash.
      if (c.files_clash) entries.push_back({"A.TXT", "second"});
      entries.push_back({"z.txt", "z"});
      for (const auto& [name, data] : entries) {
        auto stream = made->GetFile(name, false)->OpenStream(pkg::kPkgModeOut, false);
        stream->write(data.data(), static_cast<std::streamsize>(data.size()));
        stream->Close();
      }
      made->CommitUpdate();
    }
    SmartPtr<zeblib::JobBagPackageImpl> package =
        zeblib::OpenJobBagPackage(FileURI(file), EntryPath("Manifest.fvjb"));
    ASSERT_TRUE(package);
    const fs::path dest = dir() / c.label;
    // With the files clashing the Result is a failure, yet the tree checked below has to be
    // complete but for the second file and the manifest.
    ASSERT_EQ(zeblib::ExplodePackage(package.Get(), testsupport::FileOf(dest), nullptr, nullptr),
              c.files_clash ? zeblib::kResultFailed : zeblib::kResultOk);
    std::map<std::string, std::string> tree = testsupport::ListTree(dest);
    // erase returns how many it removed, so this checks whether the manifest was written and also
    // takes it out, leaving one expected tree for both cases.
    EXPECT_EQ(tree.erase("Manifest.fvjb"), c.files_clash ? 0u : 1u);
    // assets/a.txt lands in "Assets", the spelling that came first in the package, and a.txt keeps
    // the content of the first of the two files.
    EXPECT_EQ(tree, (std::map<std::string, std::string>{{"Assets", "<dir>"},
                                                        {"Assets/b.txt", "b"},
                                                        {"Assets/a.txt", "a"},
                                                        {"a.txt", "first"},
                                                        {"z.txt", "z"}}));
    // The job bag looks names up without regard to case, unlike the UCF reader, for which A.TXT
    // does not find a.txt.
    EXPECT_EQ(package->GetEntryInfo(EntryPath("ASSETS/A.TXT"), nullptr), zeblib::kResultOk);
  }
}

TEST_F(UcfPackageTest, EnumerateHandsOnOnlyUsableFileNames) {
  // Python writes what a hostile package could hold; the reader must not pass
  // it on.
  const std::string py = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/test', compress_type=zipfile.ZIP_STORED)
    for name in ['ok.txt', 'dir/', 'dir/in.txt', '../up.txt', '/abs.txt', 'a/../../x.txt', 'META-INF/pkgproperties.xml',
                 'back\\slash.txt', 'a/./b.txt', 'caf\u00e9/na\u00efve.txt']:
        z.writestr(name, 'data of ' + name)
)";
  std::string log;
  ASSERT_EQ(ziptest::RunPython(dir(), py, Quote(dir() / "hostile.ucf"), &log), 0) << log;
  std::unique_ptr<zeblib::PackageReader> reader = OpenReader(dir() / "hostile.ucf");
  testsupport::CollectingEnumerator names;
  reader->Enumerate(names);
  // In the script above the raw string leaves the escapes to python; here the compiler turns them
  // into UTF-8. Both must come to the same name, so names outside ASCII are compared byte for
  // byte.
  EXPECT_EQ(names.paths, (std::set<std::string>{"ok.txt", "dir/in.txt", "caf\u00e9/na\u00efve.txt"}));
  // Refused by the reader or never listed by the package library: each is
  // reported, so that a copy can tell it is not whole.
  EXPECT_EQ(names.left_out.size(), 5u) << testing::PrintToString(names.left_out);
  // The content is checked as well, to show that the listed name also works for a lookup.
  EXPECT_EQ(ReadEntry(*reader, "caf\u00e9/na\u00efve.txt"), "data of caf\u00e9/na\u00efve.txt");
  EntryInfo info;
  EXPECT_EQ(reader->GetEntryInfo(EntryPath("ok.txt"), &info), zeblib::kResultOk);
  EXPECT_GT(info.time, 0u);
}

// An explode of a package holding a record the package library does not
// list (a name its lookup rewrites, a second record of one name) fails as
// for a name the reader refuses, once the rest is out.
TEST_F(UcfPackageTest, AnExplodeOfAPackageWithUnlistedRecordsFails) {
  // The manifest goes through a file so that python can store its bytes without any quoting.
  testsupport::WriteFile(dir() / "manifest.txt", testsupport::ManifestText({}));
  // The first three are names that a lookup would change, for instance a//b.txt. The last repeats
  // an entry the script has already written, so the archive holds two records of one name.
  const char* const hostile[] = {"../up.txt", "/abs.txt", "a//b.txt", "ok.txt"};
  for (const char* name : hostile) {
    SCOPED_TRACE(name);
    // The raw string is cut in two so that the name can be put between the quotes of the last
    // writestr call.
    const std::string py = std::string(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/test')
    z.writestr('Manifest.fvjb', open(sys.argv[2], 'rb').read())
    z.writestr('ok.txt', 'ok')
    z.writestr(')") + name + R"(', 'hostile')
)";
    const fs::path file = dir() / "unlisted.ucf";
    std::string log;
    ASSERT_EQ(ziptest::RunPython(dir(), py, Quote(file) + " " + Quote(dir() / "manifest.txt"), &log), 0)
        << log;
    SmartPtr<zeblib::JobBagPackageImpl> package =
        zeblib::OpenJobBagPackage(FileURI(file), EntryPath("Manifest.fvjb"));
    ASSERT_TRUE(package);
    // The loss is known before anything is unpacked, and opening the package still succeeds.
    EXPECT_TRUE(package->LeavesEntriesOut());
    const fs::path dest = dir() / "exploded";
    // The folder is used again in each turn, and files from the turn before would blur the checks
    // below.
    fs::remove_all(dest);
    EXPECT_EQ(zeblib::ExplodePackage(package.Get(), testsupport::FileOf(dest), nullptr, nullptr),
              zeblib::kResultFailed);
    // "../up.txt" taken from the target folder would land beside it, in dir(); cut down to its
    // last part it would land inside. Neither may happen.
    EXPECT_FALSE(fs::exists(dir() / "up.txt"));
    EXPECT_FALSE(fs::exists(dest / "up.txt"));
  }
}

// The package library stores a name as it canonicalises it, and keeps
// "mimetype" and its properties file for itself: a name it would store
// otherwise than given would shadow another entry, replace the package's own
// or leave the folder another tool unpacks into. None gets a stream.
TEST_F(UcfPackageTest, TheWriterRefusesNamesItWouldNotStoreAsGiven) {
  std::unique_ptr<zeblib::PackageWriter> writer(zeblib::CreateUcfPackageWriter());
  ASSERT_EQ(writer->Create(FileURI(dir() / "p.ucf"), kMime), zeblib::kResultOk);
  // These two go in first, so that the refused names below have something to collide with:
  // a/../b.txt would come down to b.txt and d/./c.txt to d/c.txt.
  for (const char* path : {"b.txt", "d/c.txt"}) {
    SmartPtr<zeblib::OutputStream> out = writer->OpenOutputStream(EntryPath(path), true, nullptr);
    ASSERT_TRUE(out) << path;
    // Five bytes are written from each path: all of "b.txt", but just "d/c.t" of "d/c.txt", which
    // the last check expects.
    EXPECT_EQ(out->Write(path, 5), 5u);
  }
  for (const char* path : {"a/../b.txt", "d/./c.txt", "../up.txt", "/abs.txt", "back\\slash.txt", "a/#/../../x.txt",
                           "mimetype", "META-INF/pkgproperties.xml"}) {
    EXPECT_FALSE(writer->OpenOutputStream(EntryPath(path), true, nullptr)) << path;
  }
  // Refused names do not spoil the package: the commit goes through with the two good entries.
  ASSERT_EQ(writer->Commit(), zeblib::kResultOk);

  const std::string py = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(' '.join(z.namelist()), z.read('mimetype').decode())
)";
  std::string log;
  ASSERT_EQ(ziptest::RunPython(dir(), py, Quote(dir() / "p.ucf"), &log), 0) << log;
  // The listing shows that no refused name left a record, and the content that mimetype still
  // holds the type given to Create.
  EXPECT_EQ(log, std::string("mimetype b.txt d/c.txt ") + kMime + "\n");
  std::unique_ptr<zeblib::PackageReader> reader = OpenReader(dir() / "p.ucf");
  // Both entries keep their own data, so none of the refused names has overwritten them.
  EXPECT_EQ(ReadEntry(*reader, "b.txt"), "b.txt");
  EXPECT_EQ(ReadEntry(*reader, "d/c.txt"), "d/c.t");
}

}  // namespace
