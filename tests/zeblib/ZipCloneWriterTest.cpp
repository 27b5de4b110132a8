/*
 * Checks updating a ZIP archive through a clone writer, which is made from an open reader and
 * carries that reader's entries into a new archive. UpdateAndCheck is the common path: it
 * replaces, adds and removes entries, finishes the clone, and judges the result with unzip,
 * Python's zipfile and a second reader. Three tests feed it archives of the same files made by
 * zip, by Python and by the library's own writer. The remaining tests build raw archives to cover
 * removal, abort and entries that cannot be copied. A failed copy surfaces as an exception from
 * Finish, after Open and Start have succeeded.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/zeblib/ZipTestSupport.h"
#include "zeblib/RarerException.h"
#include "zeblib/ZipFileReader.h"
#include "zeblib/ZipFileWriter.h"

namespace {

using testsupport::MemoryOutputStream;
using zeblib::IZipFileReader;
using zeblib::IZipFileWriter;
using zeblib::SmartPtr;
using zeblib::ZipEntryInfo;
using ziptest::Quote;

struct Entry {
  std::string name;
  ZipEntryInfo info;
  // Holds the bytes that info only points to, so two entries are compared by content and not by
  // pointer.
  std::string extra, comment;
};

std::vector<Entry> Directory(IZipFileReader& reader) {
  std::vector<Entry> entries;
  for (uint32_t i = 0; i < reader.GetEntryCount(); ++i) {
    Entry e;
    EXPECT_EQ(reader.GetEntry(i, e.name, &e.info), zeblib::kResultOk);
    // The length is passed because extra data may hold NUL bytes. A null pointer leaves the string
    // empty.
    if (e.info.extra) e.extra.assign(reinterpret_cast<const char*>(e.info.extra), e.info.extra_length);
    if (e.info.comment) e.comment.assign(reinterpret_cast<const char*>(e.info.comment), e.info.comment_length);
    entries.push_back(e);
  }
  return entries;
}

std::string ReadEntry(IZipFileReader& reader, const std::string& name) {
  SmartPtr<zeblib::InputStream> s = reader.OpenEntryStream(name, false);
  // The marker tells an entry that could not be opened from one that is empty.
  return s ? ziptest::ReadAll(*s) : "<null>";
}

class ZipCloneWriterTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    files_ = {{"a.txt", std::string(3000, 'a')},
              {"b.txt", "bee"},
              {"c.txt", "the quick brown fox jumps over the lazy dog\n"},
              {"d/e.bin", std::string("\x00\x01\x02\xFF", 4) + std::string(70000, 'e')}};
    for (const auto& [name, data] : files_) testsupport::WriteFile(dir() / "src" / name, data);
  }

  // Opens `source`, re-adds "a.txt" as "A.TXT", removes "B.txt", adds
  // "new.txt", and checks the result against the source and the tools.
  void UpdateAndCheck(const std::string& source_bytes, const std::string& expected_mime) {
    // Kept open to the end: the clone copies from it, and the final checks read its entries again.
    SmartPtr<IZipFileReader> source = zeblib::CreateZipFileReader();
    ASSERT_EQ(source->Open(ziptest::MemoryIn(source_bytes)), zeblib::kResultOk);
    std::vector<Entry> before = Directory(*source);

    SmartPtr<IZipFileWriter> clone = source->CreateCloneWriter();
    ASSERT_TRUE(clone);
    auto out = zeblib::MakeSmart<MemoryOutputStream>();
    ASSERT_EQ(clone->Start(out, ""), zeblib::kResultOk);
    // "A.TXT" differs from the source's "a.txt" only in case, so it must take that entry's place
    // and not stand beside it.
    for (const auto& [name, data] : {std::pair<std::string, std::string>{"A.TXT", "replaced"},
                                     std::pair<std::string, std::string>{"new.txt", "new entry"}}) {
      // The stream is released at the end of each pass, so one entry is done with before the next
      // is added or Finish is called.
      SmartPtr<zeblib::OutputStream> s = clone->AddSubStream(name, true, nullptr, 0, nullptr, 0, nullptr, 0);
      ASSERT_EQ(s->Write(data.data(), static_cast<uint32_t>(data.size())), data.size());
    }
    // The source holds "b.txt", so removal has to ignore case. The next call shows that removing
    // an unknown name succeeds and changes nothing.
    EXPECT_EQ(clone->RemoveEntry("B.txt"), zeblib::kResultOk);
    EXPECT_EQ(clone->RemoveEntry("nowhere"), zeblib::kResultOk);
    ASSERT_EQ(clone->Finish(), zeblib::kResultOk);
    // Lets go of the writer before its output is judged. The bytes stay available because out
    // holds the stream.
    clone.Reset();

    testsupport::WriteFile(dir() / "updated.zip", out->Data());
    std::string log;
    EXPECT_EQ(testsupport::RunCommand("unzip -t " + Quote(dir() / "updated.zip"), &log), 0) << log;
    const std::string py = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
print(' '.join(z.namelist()))
)";
    // The script prints the names in directory order, and log is compared with the expected list
    // further down.
    ASSERT_EQ(ziptest::RunPython(dir(), py, Quote(dir() / "updated.zip"), &log), 0) << log;

    SmartPtr<IZipFileReader> updated = zeblib::CreateZipFileReader();
    ASSERT_EQ(updated->Open(ziptest::MemoryIn(out->Data())), zeblib::kResultOk);
    // The archive written with a media type must keep it. Those made by zip and Python hold no
    // mimetype entry and are expected to come out as application/epub+zip.
    EXPECT_EQ(updated->GetMimeType(), expected_mime);
    std::vector<Entry> after = Directory(*updated);
    std::vector<std::string> names;
    for (const Entry& e : after) names.push_back(e.name);
    // The media type comes first, then the entries added by hand, then the copied ones in source
    // order. For these files that is mimetype, A.TXT, new.txt, c.txt, d/e.bin.
    std::vector<std::string> expected = {"mimetype", "A.TXT", "new.txt"};
    for (const Entry& e : before) {
      if (e.name != "mimetype" && e.name != "a.txt" && e.name != "b.txt") expected.push_back(e.name);
    }
    EXPECT_EQ(names, expected);
    std::string joined;
    for (const std::string& n : expected) joined += (joined.empty() ? "" : " ") + n;
    EXPECT_EQ(log, joined + "\n");

    // Copied entries keep their dates, CRCs, extra fields and comments.
    for (const Entry& e : before) {
      for (const Entry& a : after) {
        // Names are matched with their case, so the source's "a.txt" is not compared with its
        // replacement "A.TXT", and the removed entry finds no partner.
        if (a.name != e.name || a.name == "mimetype") continue;
        EXPECT_EQ(a.info.date, e.info.date) << a.name;
        EXPECT_EQ(a.info.time, e.info.time) << a.name;
        EXPECT_EQ(a.info.compressed_size, e.info.compressed_size) << a.name;
        EXPECT_EQ(a.extra, e.extra) << a.name;
        EXPECT_EQ(a.comment, e.comment) << a.name;
        EXPECT_EQ(ReadEntry(*updated, a.name), ReadEntry(*source, e.name)) << a.name;
      }
    }
    // Lookup ignores case too, so the old spelling reaches the new entry.
    EXPECT_EQ(ReadEntry(*updated, "a.txt"), "replaced");
    EXPECT_EQ(ReadEntry(*updated, "c.txt"), files_["c.txt"]);
    EXPECT_EQ(ReadEntry(*updated, "d/e.bin"), files_["d/e.bin"]);
  }

  // Entry names and their contents. UpdateAndCheck names "a.txt", "b.txt", "c.txt" and "d/e.bin"
  // outright, so a change to this set must be made there as well.
  std::map<std::string, std::string> files_;
};

TEST_F(ZipCloneWriterTest, UpdatesAnArchiveOfZip) {
  // zip writes longer extra fields in local headers than in the directory.
  ASSERT_EQ(
      testsupport::RunCommand("cd " + Quote(dir() / "src") +
                              " && zip -qrD ../src.zip a.txt b.txt c.txt d &&"
                              " echo 'zip comment' | zip -qz ../src.zip && echo 'c note' | zip -q -c ../src.zip c.txt"),
      0);
  std::string bytes = testsupport::ReadFile(dir() / "src.zip");
  // Offset 16 of the end record holds where the central directory starts.
  size_t directory = ziptest::Get32(bytes, bytes.rfind("PK\x05\x06") + 16);
  // Confirms the premise of this test. Offset 28 is the extra length in the first local header,
  // and offset 30 is the same field in its central record. A copier that used the central length
  // to find the data would start too early.
  ASSERT_GT(ziptest::Get16(bytes, 28), ziptest::Get16(bytes, directory + 30));
  UpdateAndCheck(bytes, "application/epub+zip");
}

TEST_F(ZipCloneWriterTest, UpdatesAnArchiveOfPythonWithDataDescriptors) {
  const std::string py = R"(
import sys, zipfile
class Unseekable:
    def __init__(s, f): s.f = f
    def write(s, b): return s.f.write(b)
    def flush(s): s.f.flush()
src, out = sys.argv[1], sys.argv[2]
for path, stream in ((out + '/plain.zip', False), (out + '/stream.zip', True)):
    f = open(path, 'wb')
    with zipfile.ZipFile(Unseekable(f) if stream else f, 'w', zipfile.ZIP_DEFLATED) as z:
        for n in ('a.txt', 'b.txt', 'c.txt', 'd/e.bin'):
            z.write(src + '/' + n, n, zipfile.ZIP_STORED if n == 'c.txt' else zipfile.ZIP_DEFLATED)
)";
  ASSERT_EQ(ziptest::RunPython(dir(), py, Quote(dir() / "src") + " " + Quote(dir())), 0);
  // The unseekable stream has no tell or seek, so zipfile cannot go back to fill in sizes and puts
  // them in a descriptor after the data. The plain archive has them in the local headers, and both
  // must update alike.
  for (const char* name : {"plain.zip", "stream.zip"}) {
    SCOPED_TRACE(name);
    UpdateAndCheck(testsupport::ReadFile(dir() / name), "application/epub+zip");
  }
}

TEST_F(ZipCloneWriterTest, UpdatesItsOwnArchiveAndKeepsTheMediaType) {
  auto out = zeblib::MakeSmart<MemoryOutputStream>();
  SmartPtr<IZipFileWriter> writer = zeblib::CreateZipFileWriter();
  ASSERT_EQ(writer->Start(out, "application/x-jobbag"), zeblib::kResultOk);
  // A two-byte tag, the length 0x0010 = 16 with its low byte first, then 16 bytes of data, 20 in
  // all. The explicit count keeps the trailing NULs, which a plain literal would lose.
  const std::string extra("\x05\x27\x10\x00ZPITTEXTttxt\0\0\0\0", 20);
  for (const auto& [name, data] : files_) {
    // Every entry gets extra data and a comment, so the checks that copies keep them have
    // something to compare.
    SmartPtr<zeblib::OutputStream> s =
        writer->AddSubStream(name, name != "c.txt", nullptr, 0, reinterpret_cast<const uint8_t*>(extra.data()), 20,
                             reinterpret_cast<const uint8_t*>("note"), 4);
    ASSERT_EQ(s->Write(data.data(), static_cast<uint32_t>(data.size())), data.size());
  }
  ASSERT_EQ(writer->Finish(), zeblib::kResultOk);
  UpdateAndCheck(out->Data(), "application/x-jobbag");
}

// Removal names the source entry as lookups find it; an aborted clone
// forgets its source.
TEST_F(ZipCloneWriterTest, RemovalFoldsCaseAndAbortReleasesTheSource) {
  ziptest::RawArchive a;
  a.Add("Assets/A.png", "png");
  a.Add("keep", "k");
  SmartPtr<IZipFileReader> source = zeblib::CreateZipFileReader();
  ASSERT_EQ(source->Open(ziptest::MemoryIn(a.Build())), zeblib::kResultOk);

  SmartPtr<IZipFileWriter> clone = source->CreateCloneWriter();
  auto out = zeblib::MakeSmart<MemoryOutputStream>();
  ASSERT_EQ(clone->Start(out, "x/y"), zeblib::kResultOk);
  // Both the folder and the file part differ in case from the stored "Assets/A.png".
  EXPECT_EQ(clone->RemoveEntry("assets/a.PNG"), zeblib::kResultOk);
  ASSERT_EQ(clone->Finish(), zeblib::kResultOk);
  SmartPtr<IZipFileReader> updated = zeblib::CreateZipFileReader();
  ASSERT_EQ(updated->Open(ziptest::MemoryIn(out->Data())), zeblib::kResultOk);
  EXPECT_EQ(updated->GetMimeType(), "x/y");
  EXPECT_FALSE(updated->HasEntry("Assets/A.png"));
  EXPECT_TRUE(updated->HasEntry("keep"));

  // The same reader serves a second clone, so finishing the first has not used it up.
  clone = source->CreateCloneWriter();
  out = zeblib::MakeSmart<MemoryOutputStream>();
  ASSERT_EQ(clone->Start(out, ""), zeblib::kResultOk);
  clone->Abort();
  ASSERT_EQ(clone->Finish(), zeblib::kResultOk);
  updated = zeblib::CreateZipFileReader();
  ASSERT_EQ(updated->Open(ziptest::MemoryIn(out->Data())), zeblib::kResultOk);
  // Finish after Abort still succeeds and writes a readable archive, but with neither the source's
  // entries nor a mimetype entry in it.
  EXPECT_EQ(updated->GetEntryCount(), 0u);
}

// A source whose entry cannot be copied in full fails the clone's Finish.
TEST_F(ZipCloneWriterTest, ASourceThatCannotBeCopiedFailsFinish) {
  ziptest::RawArchive a;
  a.Add("a", std::string(5000, 'x'), 8);
  std::string bytes = a.Build();
  ziptest::Patch16(bytes, 26, 0xFFFF);  // the local name now runs past the archive
  SmartPtr<IZipFileReader> source = zeblib::CreateZipFileReader();
  // Only the local header was changed, and the central record is intact, so opening succeeds and
  // the damage is met when the entry is copied.
  ASSERT_EQ(source->Open(ziptest::MemoryIn(bytes)), zeblib::kResultOk);
  SmartPtr<IZipFileWriter> clone = source->CreateCloneWriter();
  ASSERT_EQ(clone->Start(zeblib::MakeSmart<MemoryOutputStream>(), ""), zeblib::kResultOk);
  EXPECT_THROW(static_cast<void>(clone->Finish()), zeblib::RarerException);
}


// An entry's local header may claim more extra bytes than fit before the
// next entry. Reading it fails; a copy must not carry the next entry's bytes
// into the new archive as this entry's data (there, laid out apart, they
// would read as good), nor copy up to 64 KiB more per entry than the source
// lays out for it.
TEST_F(ZipCloneWriterTest, AnEntryWhoseLocalHeaderReachesTheNextIsNotCopied) {
  ziptest::RawArchive a;
  a.Add("a", std::string(100, 'a'));
  a.Add("b", std::string(2000, 'b'));
  // The fixed header, the one-byte name and the data of "a" fill bytes 0 to 130, so the header of
  // "b" starts at 131.
  const size_t next_entry = 30 + 1 + 100;
  // Built once only to learn which bytes follow "a". The CRC below is taken from them, and the
  // archive is then built again with it.
  std::string bytes = a.Build();
  // What a copy of "a" with 100 more header bytes would hold as its data,
  // vouched for by its record.
  a.entries[0].crc = ziptest::Crc(bytes.substr(next_entry, 100));
  bytes = a.Build();
  // Sets the extra length of "a", which moves its data start from 31 to 131. The 100 bytes read
  // there would match the planted CRC, so a checksum cannot expose them and only a bounds check
  // can.
  ziptest::Patch16(bytes, 28, 100);

  SmartPtr<IZipFileReader> source = zeblib::CreateZipFileReader();
  ASSERT_EQ(source->Open(ziptest::MemoryIn(bytes)), zeblib::kResultOk);
  EXPECT_FALSE(source->OpenEntryStream("a", false));
  SmartPtr<IZipFileWriter> clone = source->CreateCloneWriter();
  auto out = zeblib::MakeSmart<MemoryOutputStream>();
  ASSERT_EQ(clone->Start(out, ""), zeblib::kResultOk);
  EXPECT_THROW(static_cast<void>(clone->Finish()), zeblib::RarerException);
}

}  // namespace
