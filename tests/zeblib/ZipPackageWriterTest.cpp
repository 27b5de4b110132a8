// The ZIP form of packages, written new: what outside tools see in the
// archive, entry metadata read back, refused entry paths, and writers on
// callers' streams that fail.
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/zeblib/ZipPackageTestSupport.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/ZipPackageReader.h"
#include "zeblib/ZipPackageWriter.h"

namespace zeblib {
namespace {

namespace fs = std::filesystem;
using testsupport::EntryPath;
using testsupport::FileTimeOf;
using testsupport::FileURI;
using testsupport::FourCC;
using testsupport::MemoryOutputStream;
using vendra::tqs::TqString;
using ziptest::Quote;
using ziptest::ReadEntry;
using ziptest::WriteEntry;

class ZipPackageWriterTest : public ziptest::ZipPackageTest {};

// 2024-03-05 06:07:09 UTC: an odd second, which DOS time rounds down.
const int64_t kOddSecond = 1709618829;

// One archive is judged three ways: by the exit codes of unzip and zipinfo, by Python's zipfile,
// and by the library's own reader. A mistake that the writer and reader share would still show up
// in the outside tools.
TEST_F(ZipPackageWriterTest, OutsideToolsReadWhatItWrites) {
  fs::path archive = dir() / "out" / "bag.zip";
  std::unique_ptr<PackageWriter> writer(CreatePackageWriter(FileURI(archive), TqString("application/x-zeb")));
  ASSERT_TRUE(writer);
  const EntryInfo coded{FileTimeOf(kOddSecond), FourCC("PNGf"), FourCC("8BIM")};
  const EntryInfo uncoded{FileTimeOf(kOddSecond), 0, 0};
  // The entries cross compression with metadata: stored without info, deflated with time and
  // codes, stored with a time but zero codes, and deflated with a name outside ASCII. The script
  // finds them by index after the leading mimetype entry, so adding or reordering one here means
  // changing its lists too.
  ASSERT_TRUE(WriteEntry(*writer, "Manifest.fvjb", "<manifest/>", false));
  ASSERT_TRUE(WriteEntry(*writer, "assets/a.png", std::string(3000, 'p'), true, &coded));
  ASSERT_TRUE(WriteEntry(*writer, "assets/plain.bin", "plain", false, &uncoded));
  ASSERT_TRUE(WriteEntry(*writer, "caf\u00e9/\u00fc.txt", "utf-8 name", true));
  ASSERT_EQ(writer->Commit(), kResultOk);
  writer.reset();

  std::string log;
  EXPECT_EQ(testsupport::RunCommand("unzip -t " + Quote(archive), &log), 0) << log;
  EXPECT_EQ(testsupport::RunCommand("zipinfo -v " + Quote(archive) + " >/dev/null", &log), 0) << log;
  const char kCheck[] = R"(
import struct, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
i = z.infolist()
assert [e.filename for e in i] == ['mimetype', 'Manifest.fvjb', 'assets/a.png', 'assets/plain.bin',
                                   'caf\u00e9/\u00fc.txt'], z.namelist()
assert i[0].header_offset == 0 and i[0].compress_type == 0 and i[0].extra == b''
assert z.read('mimetype') == b'application/x-zeb'
assert open(sys.argv[1], 'rb').read()[38:55] == b'application/x-zeb'
assert [e.compress_type for e in i[1:]] == [0, 8, 0, 8]
assert i[2].extra == struct.pack('<HH', 0x2705, 16) + b'ZPITPNGf8BIM' + b'\0' * 4, i[2].extra
assert i[1].extra == b'' and i[3].extra == b''
assert i[2].date_time == (2024, 3, 5, 6, 7, 8) and i[3].date_time == (2024, 3, 5, 6, 7, 8), i[2].date_time
assert i[4].flag_bits & 0x800
assert z.read('assets/a.png') == b'p' * 3000
)";
  EXPECT_EQ(ziptest::RunPython(dir(), kCheck, Quote(archive), &log), 0) << log;

  std::unique_ptr<PackageReader> reader(CreatePackageReader(FileURI(archive)));
  ASSERT_TRUE(reader);
  EntryInfo info;
  ASSERT_EQ(reader->GetEntryInfo(EntryPath("assets/a.png"), &info), kResultOk);
  // DOS time counts in steps of two seconds, so 06:07:09 comes back as 06:07:08.
  EXPECT_EQ(info.time, FileTimeOf(kOddSecond - 1));
  EXPECT_EQ(info.type, FourCC("PNGf"));
  EXPECT_EQ(info.creator, FourCC("8BIM"));
  // Nonzero codes go in first, so the zeros expected below must come from GetEntryInfo and cannot
  // be left over.
  info = EntryInfo{0, 1, 1};
  ASSERT_EQ(reader->GetEntryInfo(EntryPath("assets/plain.bin"), &info), kResultOk);
  EXPECT_EQ(info.type, 0u);
  EXPECT_EQ(info.creator, 0u);
  EXPECT_EQ(ReadEntry(*reader, "caf\u00e9/\u00fc.txt"), "utf-8 name");
}

TEST_F(ZipPackageWriterTest, EmptyMediaTypeGivesTheDefaultAndNoTimeGivesNow) {
  auto out = MakeSmart<MemoryOutputStream>();
  std::unique_ptr<PackageWriter> writer(CreateZipPackageWriterForStream(out.Get(), TqString()));
  ASSERT_TRUE(writer);
  const int64_t before = std::time(nullptr);
  ASSERT_TRUE(WriteEntry(*writer, "a.txt", "a"));
  ASSERT_EQ(writer->Commit(), kResultOk);

  // The pointer MemoryIn returns is a temporary that ends with this statement, so the reader needs
  // its own reference to the stream for the calls below.
  std::unique_ptr<PackageReader> reader(CreateZipPackageReaderForStream(ziptest::MemoryIn(out->Data()).Get()));
  ASSERT_TRUE(reader);
  EXPECT_EQ(out->Data().substr(38, 20), "application/epub+zip");
  EntryInfo info;
  ASSERT_EQ(reader->GetEntryInfo(EntryPath("a.txt"), &info), kResultOk);
  // The lower bound allows for rounding: an entry stamped at second 101 reads back as 100, which
  // is before the moment noted above.
  EXPECT_GE(info.time, FileTimeOf(before - 2));
  // time() may read a coarse clock a tick behind the one the writer stamped with.
  EXPECT_LE(info.time, FileTimeOf(std::time(nullptr) + 1));
}

TEST_F(ZipPackageWriterTest, RefusesPathsThatAreNotUsable) {
  auto out = MakeSmart<MemoryOutputStream>();
  std::unique_ptr<PackageWriter> writer(CreateZipPackageWriterForStream(out.Get(), TqString()));
  ASSERT_TRUE(writer);
  // Both separators count when looking for "..", and "a/../../up.txt" is caught although it starts
  // inside the package. "a/./b" would stay inside and is refused all the same.
  for (const char* path : {"a/b.", "a\tb", "", "../up.txt", "a/../../up.txt", "..\\up.txt", "/abs.txt", "a/./b"}) {
    EXPECT_FALSE(writer->OpenOutputStream(EntryPath(path), true, nullptr)) << path;
  }
  // A refused path must leave the writer usable: this entry and the Commit still succeed, and the
  // listing shows no trace of the refused names.
  ASSERT_TRUE(WriteEntry(*writer, "fine/name.txt", "ok"));
  ASSERT_EQ(writer->Commit(), kResultOk);
  std::unique_ptr<PackageReader> reader(CreateZipPackageReaderForStream(ziptest::MemoryIn(out->Data()).Get()));
  ASSERT_TRUE(reader);
  ziptest::ListingEnumerator all;
  reader->Enumerate(all);
  EXPECT_EQ(all.paths, std::vector<std::string>{"fine/name.txt"});
}

// The engine stores "x:a.txt" as "a.txt" and readers fold letter case: a
// name is refused when the writer would change it or when it matches one
// already written, the writer's own "mimetype" among them.
TEST_F(ZipPackageWriterTest, RefusesNamesItWouldChangeOrAlreadyHolds) {
  auto out = MakeSmart<MemoryOutputStream>();
  std::unique_ptr<PackageWriter> writer(CreateZipPackageWriterForStream(out.Get(), TqString()));
  ASSERT_TRUE(writer);
  ASSERT_TRUE(WriteEntry(*writer, "a.txt", "first"));
  // "x:b.txt" matches nothing already written, so it is refused purely because its stored name
  // would differ; "A.TXT" and "MimeType" are refused purely for matching without regard to case.
  for (const char* path : {"x:a.txt", "y:mimetype", "x:b.txt", "a.txt", "A.TXT", "mimetype", "MimeType"}) {
    EXPECT_FALSE(writer->OpenOutputStream(EntryPath(path), true, nullptr)) << path;
  }
  // A removed name is free again.
  ASSERT_EQ(writer->RemoveEntry(EntryPath("a.txt")), kResultOk);
  // The same spelling was refused above while "a.txt" was held, so success here shows that removal
  // frees the folded name, not just the exact one.
  ASSERT_TRUE(WriteEntry(*writer, "A.TXT", "second"));
  ASSERT_EQ(writer->Commit(), kResultOk);
  std::unique_ptr<PackageReader> reader(CreateZipPackageReaderForStream(ziptest::MemoryIn(out->Data()).Get()));
  ASSERT_TRUE(reader);
  ziptest::ListingEnumerator all;
  reader->Enumerate(all);
  EXPECT_EQ(all.paths, std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(ReadEntry(*reader, "a.txt"), "second");
}

TEST_F(ZipPackageWriterTest, RemovesOnlyWhatItWrote) {
  auto out = MakeSmart<MemoryOutputStream>();
  std::unique_ptr<PackageWriter> writer(CreateZipPackageWriterForStream(out.Get(), TqString()));
  ASSERT_TRUE(writer);
  ASSERT_TRUE(WriteEntry(*writer, "gone.txt", "g"));
  ASSERT_TRUE(WriteEntry(*writer, "kept.txt", "k"));
  // Removal folds case too: "GONE.txt" takes out "gone.txt". The unknown name after it gets an
  // error code but does not stop the Commit.
  EXPECT_EQ(writer->RemoveEntry(EntryPath("GONE.txt")), kResultOk);
  EXPECT_EQ(writer->RemoveEntry(EntryPath("never.txt")), kResultEntryNotFound);
  ASSERT_EQ(writer->Commit(), kResultOk);
  std::unique_ptr<PackageReader> reader(CreateZipPackageReaderForStream(ziptest::MemoryIn(out->Data()).Get()));
  ASSERT_TRUE(reader);
  // A null info asks only whether the entry exists.
  EXPECT_EQ(reader->GetEntryInfo(EntryPath("gone.txt"), nullptr), kResultEntryNotFound);
  EXPECT_EQ(ReadEntry(*reader, "kept.txt"), "k");
}

// An output stream that refuses to move back, as some host streams do.
class ForwardOnlyStream : public MemoryOutputStream {
 public:
  // Only a seek to the current position succeeds: at position 58, Seek(58, kSeekBegin) passes,
  // while 14 or 60 is refused.
  bool Seek(int32_t offset, uint32_t origin) override {
    return origin == kSeekBegin && offset == Tell() && MemoryOutputStream::Seek(offset, origin);
  }
};

TEST_F(ZipPackageWriterTest, FailedWritesNeverCommit) {
  EXPECT_EQ(CreateZipPackageWriterForStream(nullptr, TqString()), nullptr);
  // Too small even for the media type.
  auto tiny = MakeSmart<MemoryOutputStream>(20);
  // The local header alone needs 30 bytes, so 20 run out before the name is written.
  EXPECT_EQ(CreateZipPackageWriterForStream(tiny.Get(), TqString()), nullptr);
  // The media type's header is patched like any other.
  auto forward = MakeSmart<ForwardOnlyStream>();
  EXPECT_EQ(CreateZipPackageWriterForStream(forward.Get(), TqString()), nullptr);

  struct Case {
    const char* what;
    SmartPtr<OutputStream> stream;
    bool compress;
  } cases[] = {
      {"full while deflating", MakeSmart<MemoryOutputStream>(200), true},
      {"full while storing", MakeSmart<MemoryOutputStream>(200), false},
  };
  for (Case& c : cases) {
    // Creation must succeed here so that the failure falls in the entry: the default media type's
    // entry takes 30 + 8 + 20 = 58 of the 200 bytes.
    std::unique_ptr<PackageWriter> writer(CreateZipPackageWriterForStream(c.stream.Get(), TqString()));
    ASSERT_TRUE(writer) << c.what;
    // The result is not checked, because the run of b's deflates to a small fraction of its size
    // and the point where space runs out depends on the compression. What must hold in both cases
    // is that Commit reports the failure.
    WriteEntry(*writer, "big.bin", std::string(100000, 'b') + "tail", c.compress);
    EXPECT_EQ(writer->Commit(), kResultFailed) << c.what;
  }
}

TEST_F(ZipPackageWriterTest, OneEntryStreamAtATime) {
  auto out = MakeSmart<MemoryOutputStream>();
  std::unique_ptr<PackageWriter> writer(CreateZipPackageWriterForStream(out.Get(), TqString()));
  ASSERT_TRUE(writer);
  // Holding the pointer in `first` keeps the entry open through both checks below; dropping the
  // result would release it at once.
  SmartPtr<OutputStream> first = writer->OpenOutputStream(EntryPath("first.txt"), true, nullptr);
  ASSERT_TRUE(first);
  EXPECT_FALSE(writer->OpenOutputStream(EntryPath("second.txt"), true, nullptr));
  EXPECT_EQ(writer->Commit(), kResultFailed);
}

TEST_F(ZipPackageWriterTest, CreateNeedsAFileItCanWrite) {
  fs::create_directories(dir() / "folder");
  // The class is used directly because its result codes are what is checked; the factories only
  // hand back a null pointer on failure.
  ZipPackageWriter writer;
  EXPECT_EQ(writer.Create(FileURI(dir() / "folder"), TqString()), kResultNoStream);
  EXPECT_EQ(writer.Create(URI(std::string("http://host/bag.zip")), TqString()), kResultNoStream);
  EXPECT_EQ(writer.Start(nullptr, TqString()), kResultNoStream);
  // No call above gave the writer a stream, so it has nowhere to put an entry.
  EXPECT_FALSE(writer.OpenOutputStream(EntryPath("a.txt"), true, nullptr));
}

}  // namespace
}  // namespace zeblib
