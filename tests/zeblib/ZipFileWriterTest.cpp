/*
 * Builds zip archives with the writer and checks them three ways: with python, unzip and zipinfo,
 * with the project's own reader, and by looking at fixed byte offsets. The usual path is Written,
 * which starts a writer on a memory stream, then WriteEntry for the entries, then Finish for the
 * bytes. An entry lasts as long as its stream, so that stream has to be released, by scope or
 * Reset, before the next AddSubStream or Finish. Start puts a "mimetype" entry in front, so entry
 * counts are one higher than what a test adds, except after Abort. Failures come from output
 * streams that fill up, cannot seek or report positions near 2 GiB, and ThrownBy turns the
 * resulting exceptions into comparable text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqString.h"
#include "tests/support/TempDir.h"
#include "tests/zeblib/ZipTestSupport.h"
#include "zeblib/RarerException.h"
#include "zeblib/StreamFactories.h"
#include "zeblib/ZipFileReader.h"
#include "zeblib/ZipFileWriter.h"
#include "zeblib/ZipOutputStream.h"

namespace {

using testsupport::MemoryOutputStream;
using zeblib::CreateZipFileWriter;
using zeblib::DosDateTime;
using zeblib::IZipFileReader;
using zeblib::IZipFileWriter;
using zeblib::OutputStream;
using zeblib::Result;
using zeblib::SmartPtr;
using ziptest::Get16;
using ziptest::Get32;
using ziptest::Quote;
using ziptest::Random;
using ziptest::Text;

// The date packs year - 1980, month and day as 7, 4 and 5 bits: 45, 1, 15. The time packs hour,
// minute and halved seconds as 5, 6 and 5 bits: 15, 30, 5. An odd second cannot be expressed, so
// python can only report an even one back.
constexpr DosDateTime kWhen{0x5A2F, 0x7BC5};  // 2025-01-15 15:30:10

// Adds one entry and closes it: the stream is released when the function returns, which leaves the
// writer free for the next entry. The data goes in as pieces of at most `chunk` bytes, so 5000
// bytes at the default make five writes and empty data makes none. A failed ASSERT here leaves
// only this helper, not the calling test.
void WriteEntry(IZipFileWriter& writer, const std::string& name, const std::string& data, bool compress,
                uint32_t chunk = 1000, const std::string& extra = "", const std::string& comment = "") {
  // Both lengths are narrowed to 16 bits, so an extra block or comment over 65535 bytes would be
  // passed with a wrapped length.
  SmartPtr<OutputStream> s = writer.AddSubStream(
      name, compress, &kWhen, 0, reinterpret_cast<const uint8_t*>(extra.data()), static_cast<uint16_t>(extra.size()),
      reinterpret_cast<const uint8_t*>(comment.data()), static_cast<uint16_t>(comment.size()));
  ASSERT_TRUE(s);
  for (size_t at = 0; at < data.size(); at += chunk) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(chunk, data.size() - at));
    ASSERT_EQ(s->Write(data.data() + at, n), n);
  }
  // Tell on an entry stream counts the bytes handed in, before compression. The bare deflating
  // stream has no such position and throws instead, as MisuseThrowsTheEngineMessages shows.
  EXPECT_EQ(s->Tell(), static_cast<int32_t>(data.size()));
}

// A started writer together with the memory it writes to; the test keeps `out` so it can look at
// the bytes and the position itself. An empty mime string makes the writer store
// "application/epub+zip".
struct Written {
  SmartPtr<MemoryOutputStream> out = zeblib::MakeSmart<MemoryOutputStream>();
  SmartPtr<IZipFileWriter> writer = CreateZipFileWriter();
  // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
  // used in a constructor.
  explicit Written(const std::string& mime = "") { EXPECT_EQ(writer->Start(out, mime), zeblib::kResultOk); }
  // The bytes are returned even when Finish reports an error, since a fatal assertion cannot leave
  // a function that returns a value. A failure then shows up here first and again in whatever
  // reads the bytes.
  std::string Finish() {
    EXPECT_EQ(writer->Finish(), zeblib::kResultOk);
    return out->Data();
  }
};

// An empty result means that nothing was thrown, which lets a test state "accepted" as a
// comparison with "". Exceptions not derived from std::exception pass through.
std::string ThrownBy(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class ZipFileWriterTest : public testsupport::TempDirTest {
 protected:
  std::string Save(const std::string& bytes, const std::string& name = "out.zip") {
    testsupport::WriteFile(dir() / name, bytes);
    return (dir() / name).string();
  }
  // unzip -t decompresses the entries and compares their CRC-32, while zipinfo -v walks the
  // directory records. The tools' output is printed only on failure. The path stands between
  // single quotes, so it must not contain one.
  void ExpectToolsAccept(const std::string& path) {
    std::string out;
    EXPECT_EQ(testsupport::RunCommand("unzip -t '" + path + "'", &out), 0) << out;
    EXPECT_EQ(testsupport::RunCommand("zipinfo -v '" + path + "'", &out), 0) << out;
  }
};

// Python's zipfile, unzip and zipinfo read what the writer writes: "mimetype"
// stored first at offset 0 with its content at byte 38, local headers patched
// to agree with the central directory, UTF-8 names flagged as such.
TEST_F(ZipFileWriterTest, OutsideToolsReadTheArchive) {
  Written w;
  const std::string name = "caf\xC3\xA9/\xC3\xBC.txt";
  WriteEntry(*w.writer, name, Text(5000), true, 1000, "", "a comment");
  WriteEntry(*w.writer, "plain.bin", Random(3000, 7), false);
  std::string bytes = w.Finish();
  EXPECT_EQ(bytes.substr(0, 4), "PK\x03\x04");
  // The 30 fixed bytes of a local header plus the 8 letters of "mimetype" give 38; an extra field
  // in that header would move the content.
  EXPECT_EQ(bytes.substr(38, 20), "application/epub+zip");

  // Each local header's CRC and sizes equal the central directory's.
  size_t end = bytes.size() - 22;
  // Three entries: "mimetype" and the two added above. Taking the last 22 bytes as the end record
  // holds only without an archive comment, which is why the comment length at + 20 must be 0.
  EXPECT_EQ(Get16(bytes, end + 10), 3);
  EXPECT_EQ(Get16(bytes, end + 20), 0);
  size_t at = Get32(bytes, end + 16);
  for (int i = 0; i < 3; ++i) {
    // The directory record holds the offset of its local header at + 42.
    size_t local = Get32(bytes, at + 42);
    // Twelve bytes cover CRC-32, compressed size and uncompressed size, which lie side by side in
    // both records: from + 14 in the local header and from + 16 in the directory. The next check
    // compares the flags, which include the UTF-8 bit.
    EXPECT_EQ(bytes.substr(local + 14, 12), bytes.substr(at + 16, 12));
    EXPECT_EQ(Get16(bytes, local + 6), Get16(bytes, at + 8));
    // A directory record is 46 fixed bytes followed by name, extra block and comment, so all three
    // lengths are needed to reach the next one. "a comment" on the first added entry makes the
    // last term count.
    at += 46 + Get16(bytes, at + 28) + Get16(bytes, at + 30) + Get16(bytes, at + 32);
  }

  std::string path = Save(bytes);
  ExpectToolsAccept(path);
  const std::string py = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in z.infolist():
    print(i.filename, i.compress_type, i.header_offset, i.file_size, '%08x' % i.CRC, i.date_time, i.comment.decode())
)";
  std::string out;
  ASSERT_EQ(ziptest::RunPython(dir(), py, Quote(path), &out), 0) << out;
  // Eight hex digits and the terminating zero.
  char crc_text[9], plain_crc[9];
  snprintf(crc_text, sizeof crc_text, "%08x", ziptest::Crc(Text(5000)));
  snprintf(plain_crc, sizeof plain_crc, "%08x", ziptest::Crc(Random(3000, 7)));
  char mime_crc[9];
  snprintf(mime_crc, sizeof mime_crc, "%08x", ziptest::Crc("application/epub+zip"));
  // Cutting at the first " (" drops the date and leaves the start of the first printed line:
  // method 0, header offset 0 and 20 bytes. This also pins "mimetype" as the first directory
  // entry.
  EXPECT_EQ(out.substr(0, out.find(" (")), "mimetype 0 0 20 " + std::string(mime_crc));
  EXPECT_NE(out.find(name + " 8 "), std::string::npos) << out;
  EXPECT_NE(out.find(" 5000 " + std::string(crc_text) + " (2025, 1, 15, 15, 30, 10) a comment"), std::string::npos)
      << out;
  EXPECT_NE(out.find("plain.bin 0 "), std::string::npos) << out;
  EXPECT_NE(out.find(" 3000 " + std::string(plain_crc) + " (2025, 1, 15, 15, 30, 10)"), std::string::npos) << out;
}

// Info-ZIP's unzip keeps UTF-8 names as they are and gives the files the
// mode of the user's umask only when the host byte of "version made by" is
// not 0 (MS-DOS); external attributes stay 0.
TEST_F(ZipFileWriterTest, UnzipExtractsNonAsciiNamesWithTheUmasksMode) {
  const std::vector<std::string> names = {"caf\xC3\xA9/r\xC3\xA9sum\xC3\xA9.txt",
                                          "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E/"
                                          "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt"};
  Written w;
  for (const std::string& name : names) WriteEntry(*w.writer, name, "bytes of " + name, true);
  const std::string bytes = w.Finish();
  size_t at = Get32(bytes, bytes.size() - 22 + 16);
  // One round more than there are names, for the "mimetype" entry in front.
  for (size_t i = 0; i < names.size() + 1; ++i) {
    EXPECT_EQ(Get16(bytes, at + 4), 0x0A14);  // version 2.0, host 10
    EXPECT_EQ(Get32(bytes, at + 38), 0u);     // external attributes
    at += 46 + Get16(bytes, at + 28) + Get16(bytes, at + 30) + Get16(bytes, at + 32);
  }
  const std::string path = Save(bytes);
  // Files start from 0666 and lose the umask's bits: 022 leaves 0644 and 002 leaves 0664. Two
  // masks are tried so that a fixed mode could not pass for both.
  const struct {
    const char* umask;
    std::filesystem::perms mode;
  } cases[] = {{"022", static_cast<std::filesystem::perms>(0644)},
               {"002", static_cast<std::filesystem::perms>(0664)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    // A directory for each mask, so that the second extraction does not meet files of the first
    // and have unzip ask about overwriting them.
    const std::filesystem::path out = dir() / (std::string("out-") + c.umask);
    std::string log;
    ASSERT_EQ(testsupport::RunCommand(
                  "umask " + std::string(c.umask) + " && unzip -q " + Quote(path) + " -d " + Quote(out) + " 2>&1", &log),
              0)
        << log;
    for (const std::string& name : names) {
      EXPECT_EQ(testsupport::ReadFile(out / name), "bytes of " + name);
      EXPECT_EQ(std::filesystem::status(out / name).permissions(), c.mode) << name;
    }
  }
}

// Deflated and stored entries of the sizes around the writer's block size
// read back identically in python and in our own reader.
TEST_F(ZipFileWriterTest, RoundTripsEverySize) {
  Written w("application/x-test");
  std::vector<std::pair<std::string, std::string>> entries;
  // Random data hardly compresses and text does, so each size is tried with both. The twelve
  // entries alternate: even indexes are random, odd ones text.
  for (size_t size : {0, 1, 1023, 1024, 1025, 1 << 20}) {
    entries.emplace_back("r" + std::to_string(size), Random(size, static_cast<uint32_t>(size)));
    entries.emplace_back("c" + std::to_string(size), Text(size));
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    // Every third entry is stored: indexes 2, 5, 8 and 11, which are r1, c1023, r1025 and
    // c1048576. Pieces of 777 bytes do not line up with 1024, so 1025 arrives as 777 + 248, while
    // text of that size arrives as 1024 + 1.
    WriteEntry(*w.writer, entries[i].first, entries[i].second, i % 3 != 2, i % 2 ? 1024 : 777);
  }
  std::string bytes = w.Finish();
  std::string path = Save(bytes);
  const std::string py = R"(
import sys, zipfile, zlib
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in z.infolist():
    data = z.read(i)
    print(i.filename, i.compress_type, len(data), zlib.crc32(data))
)";
  std::string out;
  ASSERT_EQ(ziptest::RunPython(dir(), py, Quote(path), &out), 0) << out;
  std::string expected = "mimetype 0 18 " + std::to_string(ziptest::Crc("application/x-test")) + "\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& [name, data] = entries[i];
    // Repeats the i % 3 rule of the writing loop; the two have to change together. An empty entry
    // written with compression is still expected as method 8 with length 0.
    expected += name + (i % 3 != 2 ? " 8 " : " 0 ") + std::to_string(data.size()) + " " +
                std::to_string(ziptest::Crc(data)) + "\n";
  }
  // Python lists entries in directory order, so this comparison also requires the order in which
  // they were written.
  EXPECT_EQ(out, expected);

  SmartPtr<IZipFileReader> reader = zeblib::CreateZipFileReader();
  ASSERT_EQ(reader->Open(ziptest::MemoryIn(bytes)), zeblib::kResultOk);
  EXPECT_EQ(reader->GetMimeType(), "application/x-test");
  for (const auto& [name, data] : entries) {
    SmartPtr<zeblib::InputStream> s = reader->OpenEntryStream(name, false);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(ziptest::ReadAll(*s), data) << name;
  }
}

// Through real files, as packages are written and read.
TEST_F(ZipFileWriterTest, RoundTripsThroughFiles) {
  const std::filesystem::path path = dir() / "sub" / "files.zip";
  auto file = [](const std::filesystem::path& p) {
    return vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(p.string()));
  };
  const std::string big = Text(6 << 20);
  SmartPtr<IZipFileWriter> writer = CreateZipFileWriter();
  ASSERT_EQ(writer->Start(zeblib::CreateOutputStreamForFile(file(path)), "application/x-files"), zeblib::kResultOk);
  WriteEntry(*writer, "big.txt", big, true, 4096);
  WriteEntry(*writer, "img/raw.bin", Random(100000, 9), false);
  ASSERT_EQ(writer->Finish(), zeblib::kResultOk);
  // The writer is still alive here, so the tools see only what Finish has already brought to the
  // file.
  ExpectToolsAccept(path.string());

  SmartPtr<IZipFileReader> reader = zeblib::CreateZipFileReader();
  ASSERT_EQ(reader->Open(zeblib::CreateInputStreamForFile(file(path))), zeblib::kResultOk);
  EXPECT_EQ(reader->GetMimeType(), "application/x-files");
  // Both entries are open at once and the second is read first. They share one archive stream, so
  // each has to keep its own position.
  SmartPtr<zeblib::InputStream> a = reader->OpenEntryStream("BIG.TXT", false);
  SmartPtr<zeblib::InputStream> b = reader->OpenEntryStream("img/raw.bin", false);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(ziptest::ReadAll(*b), Random(100000, 9));
  EXPECT_EQ(ziptest::ReadAll(*a), big);
  // Temporary data may live as long as its entry stream, so both go before the directory is
  // checked, while the reader stays open.
  a.Reset();
  b.Reset();
  EXPECT_TRUE(std::filesystem::is_empty(TmpDir()));
}

TEST_F(ZipFileWriterTest, MisuseThrowsTheEngineMessages) {
  Written w;
  // Held open on purpose: AddSubStream and Finish below must refuse to run while an entry is being
  // written.
  SmartPtr<OutputStream> open = w.writer->AddSubStream("a", true, nullptr, 0, nullptr, 0, nullptr, 0);
  EXPECT_EQ(ThrownBy([&] { w.writer->AddSubStream("b", false, nullptr, 0, nullptr, 0, nullptr, 0); }),
            "Logic error: invalid call to AddSubStream");
  auto deflater = zeblib::CreateZipOutputStream(zeblib::MakeSmart<MemoryOutputStream>());
  EXPECT_EQ(ThrownBy([&] { deflater->Tell(); }), "Zip streams can't tell position");
  EXPECT_FALSE(deflater->Seek(0, 0));
  EXPECT_EQ(ThrownBy([&] { static_cast<void>(w.writer->Finish()); }), "Logic error: invalid call to Finish");
  open.Reset();

  // The format keeps a name's length in 16 bits: 65536 letters are refused and 65535 still fit.
  // The refusal leaves the writer usable, as the second call shows, and that call's returned
  // stream is dropped at once, so its entry is closed again.
  EXPECT_EQ(
      ThrownBy([&] { w.writer->AddSubStream(std::string(65536, 'n'), false, nullptr, 0, nullptr, 0, nullptr, 0); }),
      "Rarer: Path too long!");
  EXPECT_EQ(
      ThrownBy([&] { w.writer->AddSubStream(std::string(65535, 'n'), false, nullptr, 0, nullptr, 0, nullptr, 0); }),
      "");
  // No entry is open at this point, so there is nothing to finalize. The cast is unchecked and
  // relies on the factory returning a ZipFileWriterImpl.
  EXPECT_EQ(ThrownBy([&] { static_cast<zeblib::ZipFileWriterImpl&>(*w.writer).FinalizeStream(0, 0); }),
            "Logic error: invalid call to FinalizeStream");

  // A writer that was not started answers Finish with an error code instead of throwing, and one
  // already started does not accept a second Start.
  SmartPtr<IZipFileWriter> fresh = CreateZipFileWriter();
  EXPECT_EQ(fresh->Start(nullptr, ""), zeblib::kResultInvalidArgument);
  EXPECT_EQ(fresh->Finish(), zeblib::kResultInvalidArgument);
  EXPECT_EQ(w.writer->Start(zeblib::MakeSmart<MemoryOutputStream>(), ""), zeblib::kResultInvalidArgument);
}

// The cases show a drive prefix dropped, then a single leading separator, and backslashes turned
// into slashes: "C:\dir\file.txt" becomes "dir/file.txt". Only one separator goes, so "//a" keeps
// a slash, and a colon after two letters is no drive, so "ab:c" stays whole.
TEST_F(ZipFileWriterTest, MakeZipEntryName) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {{"C:\\dir\\file.txt", "dir/file.txt"},
               {"\\dir\\file.txt", "dir/file.txt"},
               {"//a", "/a"},
               {"C:", ""},
               {"a/b", "a/b"},
               {"/", ""},
               {"x", "x"},
               {"", ""},
               {"ab:c", "ab:c"}};
  for (const Case& c : cases) EXPECT_EQ(zeblib::MakeZipEntryName(c.path), c.name) << c.path;
}

// Removing leaves the bytes in the file but drops the entry from the
// directory; lookups fold case.
TEST_F(ZipFileWriterTest, RemoveEntryDropsItFromTheDirectory) {
  Written w;
  WriteEntry(*w.writer, "Keep.txt", "keep", true);
  // Stored rather than deflated, so that its text can be found literally in the finished bytes
  // below.
  WriteEntry(*w.writer, "Drop.txt", "drop-me-bytes", false);
  EXPECT_EQ(w.writer->RemoveEntry("missing"), zeblib::kResultEntryNotFound);
  EXPECT_EQ(w.writer->RemoveEntry("DROP.TXT"), zeblib::kResultOk);
  EXPECT_EQ(w.writer->RemoveEntry("drop.txt"), zeblib::kResultEntryNotFound);
  std::string bytes = w.Finish();
  EXPECT_NE(bytes.find("drop-me-bytes"), std::string::npos);
  SmartPtr<IZipFileReader> reader = zeblib::CreateZipFileReader();
  ASSERT_EQ(reader->Open(ziptest::MemoryIn(bytes)), zeblib::kResultOk);
  // "mimetype" and Keep.txt.
  EXPECT_EQ(reader->GetEntryCount(), 2u);
  EXPECT_FALSE(reader->HasEntry("Drop.txt"));
  ExpectToolsAccept(Save(bytes));
}

// The entry being written cannot be removed under its stream: its end would
// patch the entry before it. Earlier entries can go meanwhile.
TEST_F(ZipFileWriterTest, RemovingTheEntryBeingWrittenIsRefused) {
  Written w;
  WriteEntry(*w.writer, "first.txt", Text(5000), true);
  WriteEntry(*w.writer, "gone.txt", "gone", false);
  {
    SmartPtr<OutputStream> open = w.writer->AddSubStream("second.txt", true, &kWhen, 0, nullptr, 0, nullptr, 0);
    ASSERT_TRUE(open);
    std::string data = Text(3000);
    ASSERT_EQ(open->Write(data.data(), static_cast<uint32_t>(data.size())), data.size());
    EXPECT_EQ(ThrownBy([&] { static_cast<void>(w.writer->RemoveEntry("SECOND.TXT")); }),
              "Logic error: invalid call to RemoveEntry");
    // gone.txt was added before the entry still open. Closing the stream after this removal must
    // still complete second.txt, which the reading below confirms.
    EXPECT_EQ(w.writer->RemoveEntry("gone.txt"), zeblib::kResultOk);
  }
  std::string bytes = w.Finish();
  SmartPtr<IZipFileReader> reader = zeblib::CreateZipFileReader();
  ASSERT_EQ(reader->Open(ziptest::MemoryIn(bytes)), zeblib::kResultOk);
  EXPECT_EQ(reader->GetEntryCount(), 3u);
  for (const auto& [name, data] : {std::pair<std::string, std::string>{"first.txt", Text(5000)},
                                   {"second.txt", Text(3000)}}) {
    SmartPtr<zeblib::InputStream> in = reader->OpenEntryStream(name, false);
    ASSERT_TRUE(in) << name;
    // One byte more than the entry holds: asking for 5001 and getting 5000 shows that the entry
    // ends there, where a buffer of the exact size would not notice extra data.
    std::string back(data.size() + 1, '\0');
    EXPECT_EQ(in->Read(back.data(), static_cast<uint32_t>(back.size())), data.size()) << name;
    EXPECT_EQ(back.substr(0, data.size()), data) << name;
  }
  ExpectToolsAccept(Save(bytes));
}

// A full disk or an unseekable output at any point: the writer throws or
// reports failure, and Finish never reports a broken archive as finished.
TEST_F(ZipFileWriterTest, WriteAndSeekFailuresAreNeverSuccess) {
  Written full;
  WriteEntry(*full.writer, "a", Random(5000, 3), true);
  WriteEntry(*full.writer, "b", Random(3000, 4), false);
  // The size of an archive that had all the room it needed. The loop below writes the same names
  // and the same random data (5000 bytes with seed 3, 3000 with seed 4) into less room, so none of
  // its runs can be complete.
  const size_t complete = full.Finish().size();

  // Steps of 7 up to 203 place several cuts inside the first headers and the "mimetype" entry,
  // which takes up the first 58 bytes or more; steps of 331 then cover data and directory without
  // thousands of runs.
  for (size_t capacity = 0; capacity < complete; capacity += (capacity < 200 ? 7 : 331)) {
    SCOPED_TRACE(capacity);
    auto out = zeblib::MakeSmart<MemoryOutputStream>(capacity);
    SmartPtr<IZipFileWriter> writer = CreateZipFileWriter();
    bool finished = false;
    try {
      if (writer->Start(out, "").IsOk()) {
        // Each stream is released at the end of its round, before the next AddSubStream or Finish.
        for (auto [name, seed, compress] : {std::tuple{"a", 3u, true}, std::tuple{"b", 4u, false}}) {
          SmartPtr<OutputStream> s = writer->AddSubStream(name, compress, &kWhen, 0, nullptr, 0, nullptr, 0);
          std::string data = Random(compress ? 5000 : 3000, seed);
          // The count is ignored on purpose: a caller that overlooks a short write must still not
          // get a successful Finish.
          s->Write(data.data(), static_cast<uint32_t>(data.size()));
        }
        finished = writer->Finish().IsOk();
      }
    } catch (const zeblib::RarerException&) {
    }
    EXPECT_FALSE(finished);
  }

  // Start already has to seek, so it fails before any entry is added. Finish then throws, unlike
  // on a writer that was never started.
  class NoSeek : public MemoryOutputStream {
    bool Seek(int32_t, uint32_t) override { return false; }
  };
  SmartPtr<IZipFileWriter> writer = CreateZipFileWriter();
  ASSERT_EQ(writer->Start(zeblib::MakeSmart<NoSeek>(), ""), zeblib::kResultIOError);
  EXPECT_EQ(ThrownBy([&] { static_cast<void>(writer->Finish()); }), "I/O error: Write failure");

  // An entry stream answers with what reached the archive.
  writer = CreateZipFileWriter();
  // Of 200 bytes, "mimetype" takes at least 38 + 20 and the header of "a" at least 30 + 1, so at
  // most 111 of the 500 bytes below can arrive.
  ASSERT_EQ(writer->Start(zeblib::MakeSmart<MemoryOutputStream>(200), ""), zeblib::kResultOk);
  SmartPtr<OutputStream> s = writer->AddSubStream("a", false, nullptr, 0, nullptr, 0, nullptr, 0);
  std::string data(500, 'd');
  uint32_t accepted = s->Write(data.data(), 500);
  EXPECT_LT(accepted, 500u);
  EXPECT_EQ(s->Tell(), static_cast<int32_t>(accepted));
  // Without this release Finish would complain about the open entry instead of reporting the write
  // failure.
  s.Reset();
  EXPECT_EQ(ThrownBy([&] { static_cast<void>(writer->Finish()); }), "I/O error: Write failure");
}

// Past 2 GiB the 32-bit signed positions no longer hold: the writer refuses
// to go on rather than write offsets that wrap.
TEST_F(ZipFileWriterTest, RefusesToGrowPast2GiB) {
  // Starts 1000 bytes short of the limit.
  class NearTheLimit : public MemoryOutputStream {
    // Added to each position reported, so a few thousand bytes of real memory look like the end of
    // a 2 GiB archive.
    const int64_t shift_ = 0x7FFFFFFF - 1000;
    int32_t Tell() override {
      int64_t position = MemoryOutputStream::Tell() + shift_;
      // -1 stands for a position that 32 signed bits cannot hold.
      return position > 0x7FFFFFFF ? -1 : static_cast<int32_t>(position);
    }
    bool Seek(int32_t offset, uint32_t origin) override {
      // Only absolute offsets carry the shift and need it taken off; distances from the current
      // position or the end are the same in both views.
      return MemoryOutputStream::Seek(static_cast<int32_t>(offset - (origin == zeblib::kSeekBegin ? shift_ : 0)),
                                      origin);
    }
  };
  SmartPtr<IZipFileWriter> writer = CreateZipFileWriter();
  ASSERT_EQ(writer->Start(zeblib::MakeSmart<NearTheLimit>(), ""), zeblib::kResultOk);
  // The helper's own checks pass although the limit is crossed after the first 1000 bytes: the
  // entry stream counts its own bytes, and the refusal comes from Finish.
  WriteEntry(*writer, "big", std::string(2000, 'b'), false);
  EXPECT_EQ(ThrownBy([&] { static_cast<void>(writer->Finish()); }), "Rarer: Archive too large!");
}

TEST_F(ZipFileWriterTest, RefusesMoreEntriesThanTheFormatCounts) {
  Written w;
  // Counting from 1 gives 65534 entries, which with "mimetype" makes 65535, the largest count that
  // the end record's 16 bits hold. Each stream is released at once so that the next entry may
  // begin.
  for (int i = 1; i < 65535; ++i) {
    w.writer->AddSubStream("e" + std::to_string(i), false, nullptr, 0, nullptr, 0, nullptr, 0).Reset();
  }
  EXPECT_EQ(ThrownBy([&] { w.writer->AddSubStream("last", false, nullptr, 0, nullptr, 0, nullptr, 0); }),
            "Rarer: Too many entries!");
  std::string bytes = w.Finish();
  // The total count lies 10 bytes into the 22-byte end record, hence 12 before the end. Finish
  // still succeeds after the refused entry.
  EXPECT_EQ(Get16(bytes, bytes.size() - 12), 65535);
}

TEST_F(ZipFileWriterTest, AbortRewindsAndForgetsEntries) {
  Written w;
  WriteEntry(*w.writer, "a", "aaaa", false);
  w.writer->Abort();
  EXPECT_EQ(w.out->Tell(), 0);
  // No new Start is needed after Abort; entries can be added straight away.
  WriteEntry(*w.writer, "b", "bb", false);
  std::string bytes = w.Finish();
  SmartPtr<IZipFileReader> reader = zeblib::CreateZipFileReader();
  ASSERT_EQ(reader->Open(ziptest::MemoryIn(bytes)), zeblib::kResultOk);
  // One entry and not two: Abort also forgets the "mimetype" entry that Start wrote, and it is not
  // written again.
  EXPECT_EQ(reader->GetEntryCount(), 1u);
  EXPECT_TRUE(reader->HasEntry("b"));
}

}  // namespace
