#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/zeblib/ZipTestSupport.h"
#include "zeblib/ZipFileReader.h"
#include "zeblib/ZipFileWriter.h"

namespace {

using zeblib::CreateZipFileReader;
using zeblib::InputStream;
using zeblib::IZipFileReader;
using zeblib::Result;
using zeblib::SmartPtr;
using zeblib::ZipEntryInfo;
using ziptest::MemoryIn;
using ziptest::RawArchive;
using ziptest::ReadAll;
using ziptest::Text;

struct Collector : IZipFileReader::Enumerator {
  std::vector<std::string> names;
  size_t stop_after = SIZE_MAX;
  bool OnEntry(const std::string& name, const ZipEntryInfo&) override {
    names.push_back(name);
    return names.size() < stop_after;
  }
};

SmartPtr<IZipFileReader> OpenBytes(const std::string& bytes, Result* result = nullptr) {
  SmartPtr<IZipFileReader> reader = CreateZipFileReader();
  Result r = reader->Open(MemoryIn(bytes));
  if (result) *result = r;
  return reader;
}

std::string ReadEntry(IZipFileReader& reader, const std::string& name, bool direct = false) {
  SmartPtr<InputStream> s = reader.OpenEntryStream(name, direct);
  if (!s) return "<null>";
  std::string data = ReadAll(*s);
  return s->ReadFailed() ? "<failed>" : data;
}

class ZipFileReaderTest : public testsupport::TempDirTest {};

// Archives made by the outside tools open, list and read back byte for byte,
// in every form they write: stored, deflated, with data descriptors, with the
// longer local extra fields of zip, with comments.
TEST_F(ZipFileReaderTest, ReadsArchivesOfOutsideTools) {
  std::map<std::string, std::string> files = {
      {"text.txt", Text(200000)}, {"big.txt", Text(5 << 20)}, {"random.bin", ziptest::Random(70000, 1)},
      {"empty.txt", ""},          {"sub/dir/one.txt", "1"},   {"Assets/A.png", ziptest::Random(3000, 2)}};
  for (const auto& [name, data] : files) testsupport::WriteFile(dir() / "src" / name, data);

  const std::string py = R"(
import sys, zipfile, os
src, out = sys.argv[1], sys.argv[2]
names = sorted(os.path.relpath(os.path.join(d, f), src) for d, _, fs in os.walk(src) for f in fs)
def write(path, method, stream):
    target = open(path, 'wb')
    if stream:
        class Unseekable:
            def __init__(s, f): s.f = f
            def write(s, b): return s.f.write(b)
            def flush(s): s.f.flush()
        target = Unseekable(target)
    with zipfile.ZipFile(target, 'w', method) as z:
        z.comment = b'archive comment'
        for n in names:
            z.write(os.path.join(src, n), n)
        z.getinfo(names[0]).comment = b'entry comment'
write(out + '/py-stored.zip', zipfile.ZIP_STORED, False)
write(out + '/py-deflated.zip', zipfile.ZIP_DEFLATED, False)
write(out + '/py-stream.zip', zipfile.ZIP_DEFLATED, True)
)";
  ASSERT_EQ(ziptest::RunPython(dir(), py, ziptest::Quote(dir() / "src") + " " + ziptest::Quote(dir())), 0);
  ASSERT_EQ(testsupport::RunCommand("cd " + ziptest::Quote(dir() / "src") +
                                    " && zip -qrD -X ../zip-deflated.zip . "
                                    "&& zip -qrD -0 ../zip-stored.zip . && zip -qrD ../zip-extra.zip ."),
            0);

  for (const char* archive :
       {"py-stored.zip", "py-deflated.zip", "py-stream.zip", "zip-deflated.zip", "zip-stored.zip", "zip-extra.zip"}) {
    SCOPED_TRACE(archive);
    Result result;
    SmartPtr<IZipFileReader> reader = OpenBytes(testsupport::ReadFile(dir() / archive), &result);
    ASSERT_EQ(result, zeblib::kResultOk);
    EXPECT_EQ(reader->GetMimeType(), "");
    Collector all;
    reader->Enumerate(all);
    std::vector<std::string> names(all.names);
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const auto& [name, data] : files) expected.push_back(name);
    EXPECT_EQ(names, expected);
    for (const auto& [name, data] : files) {
      EXPECT_EQ(ReadEntry(*reader, name), data) << name;
      EXPECT_EQ(ReadEntry(*reader, name, true), data) << name;
    }
    ZipEntryInfo info;
    ASSERT_TRUE(reader->GetEntryInfo("ASSETS/a.PNG", info));
    EXPECT_EQ(info.uncompressed_size, 3000u);
  }
}

TEST_F(ZipFileReaderTest, MimeTypeLookupIsCaseInsensitiveButEnumerationSkipsOnlyTheExactName) {
  RawArchive a;
  a.Add("MIMETYPE", "application/x-test");
  a.Add("b.txt", "first", 8);
  Result result;
  SmartPtr<IZipFileReader> reader = OpenBytes(a.Build(), &result);
  ASSERT_EQ(result, zeblib::kResultOk);
  EXPECT_EQ(reader->GetMimeType(), "application/x-test");
  Collector all;
  reader->Enumerate(all);
  EXPECT_EQ(all.names, (std::vector<std::string>{"MIMETYPE", "b.txt"}));
  EXPECT_EQ(ReadEntry(*reader, "B.txt"), "first");

  // Of two names that match folded only one could be read: such an archive
  // does not open, whichever names they are.
  for (const char* second : {"B.TXT", "b.txt", "mimetype", "MimeType"}) {
    RawArchive twice = a;
    twice.Add(second, "second");
    OpenBytes(twice.Build(), &result);
    EXPECT_EQ(result, zeblib::kResultNoStream) << second;
  }

  RawArchive b;
  b.Add("mimetype", "application/x-test");
  b.Add("x", "1");
  b.Add("y", "2");
  reader = OpenBytes(b.Build());
  Collector first;
  first.stop_after = 1;
  reader->Enumerate(first);
  EXPECT_EQ(first.names, (std::vector<std::string>{"x"}));
  std::string name;
  ZipEntryInfo info;
  EXPECT_EQ(reader->GetEntry(0, name, &info), zeblib::kResultOk);
  EXPECT_EQ(name, "mimetype");
  EXPECT_EQ(reader->GetEntry(3, name, nullptr), zeblib::kResultFailed);
}

TEST_F(ZipFileReaderTest, EntryInfoPointsIntoTheRecords) {
  RawArchive a;
  ziptest::RawEntry& e = a.Add("a", "data", 8);
  e.central_extra = std::string("\x05\x27\x04\x00ZPIT", 8);
  e.comment = "note";
  SmartPtr<IZipFileReader> reader = OpenBytes(a.Build());
  ZipEntryInfo info;
  ASSERT_TRUE(reader->GetEntryInfo("A", info));
  EXPECT_EQ(info.method, 8u);
  EXPECT_EQ(info.date, 0x5A21);
  EXPECT_EQ(info.time, 0x6000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.extra), info.extra_length), e.central_extra);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.comment), info.comment_length), "note");
  ASSERT_TRUE(reader->GetEntryInfo("a", info));
  a.entries[0].central_extra.clear();
  a.entries[0].comment.clear();
  reader = OpenBytes(a.Build());
  ASSERT_TRUE(reader->GetEntryInfo("a", info));
  EXPECT_EQ(info.extra, nullptr);
  EXPECT_EQ(info.comment, nullptr);
  EXPECT_FALSE(reader->HasEntry("b"));
}

// The end record is searched among the last 65535 bytes only, and one whose
// comment runs past the end is passed over.
TEST_F(ZipFileReaderTest, EndRecordSearch) {
  struct Case {
    size_t comment;
    bool opens;
  } cases[] = {{0, true}, {1, true}, {61, true}, {64, true}, {65513, true}, {65514, false}, {70000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    RawArchive a;
    a.Add("a", "x");
    a.comment = std::string(c.comment, 'c');
    Result result;
    SmartPtr<IZipFileReader> reader = OpenBytes(a.Build(), &result);
    EXPECT_EQ(result, c.opens ? zeblib::kResultOk : zeblib::kResultNoStream);
    EXPECT_EQ(reader->GetEntryCount(), c.opens ? 1u : 0u);
  }

  // A later signature whose comment length does not fit loses to the real record.
  RawArchive a;
  a.Add("a", "x");
  a.comment = std::string("PK\x05\x06", 4) + std::string(16, '\0') + "\xFF\xFF";
  Result result;
  SmartPtr<IZipFileReader> reader = OpenBytes(a.Build(), &result);
  EXPECT_EQ(result, zeblib::kResultOk);
  EXPECT_EQ(ReadEntry(*reader, "a"), "x");

  RawArchive empty;  // python's empty archive: a bare end record
  reader = OpenBytes(empty.Build(), &result);
  EXPECT_EQ(result, zeblib::kResultOk);
  EXPECT_EQ(reader->GetEntryCount(), 0u);
}

// Hostile and damaged archives, made from bytes: each fails to open with 4
// and leaves no entries, or opens and gives null or failing entry streams;
// nothing is allocated from a declared size.
TEST_F(ZipFileReaderTest, RefusesDamagedAndHostileArchives) {
  auto base = [] {
    RawArchive a;
    a.Add("mimetype", "application/x-test");
    a.Add("one.txt", Text(5000), 8);
    a.Add("two.bin", "stored bytes");
    return a;
  };
  const std::string good = base().Build();
  const size_t end = good.size() - 22;
  const size_t directory = ziptest::Get32(good, end + 16);

  std::vector<std::pair<std::string, std::string>> cases;
  cases.emplace_back("not PK", "XY" + good.substr(2));
  cases.emplace_back("one byte", good.substr(0, 1));
  cases.emplace_back("empty", "");
  for (size_t cut : {size_t{2}, directory, directory + 10, directory + 46, end, end + 10, end + 21}) {
    cases.emplace_back("cut at " + std::to_string(cut), good.substr(0, cut));
  }
  // Single fields patched in the good archive: offset, width, value.
  struct Patch {
    const char* label;
    size_t at;
    int width;
    uint32_t value;
  } patches[] = {
      {"directory past the end", end + 16, 4, static_cast<uint32_t>(good.size() + 100)},
      {"directory offset overflows", end + 16, 4, 0xFFFFFFF0},
      {"count larger than the directory", end + 8, 4, 0x00040004},
      {"count overflows", end + 8, 4, 0xFFFFFFFF},
      {"split archive", end + 8, 2, 2},
      {"central signature", directory, 4, 0x02014B51},
      {"name runs past the end", directory + 28, 2, 0xFFFF},
      {"extra runs past the end", directory + 30, 2, 0xFFF0},
      {"comment runs past the end", directory + 32, 2, 0x8000},
      {"method 12", directory + 10, 2, 12},
      {"local header past the end", directory + 42, 4, static_cast<uint32_t>(good.size())},
      {"compressed size past the end", directory + 20, 4, 0xFFFFFFFF},
  };
  for (const Patch& p : patches) {
    std::string s = good;
    if (p.width == 2) {
      ziptest::Patch16(s, p.at, static_cast<uint16_t>(p.value));
    } else {
      ziptest::Patch32(s, p.at, p.value);
    }
    cases.emplace_back(p.label, s);
  }

  RawArchive a = base();
  a.entries[2].local_offset = 0;
  cases.emplace_back("overlapping entries", a.Build());
  a = base();
  a.entries[0].uncompressed_size = 3000000000u;
  a.entries[0].compressed_size = 18;
  cases.emplace_back("mimetype declared as 3 GB", a.Build());
  a = base();
  a.entries[0].data = "";
  cases.emplace_back("empty mimetype", a.Build());

  std::string bare;
  ziptest::Put32(bare, 0x06054B50);
  ziptest::Put16(bare, 0);
  ziptest::Put16(bare, 0);
  ziptest::Put16(bare, 1);
  ziptest::Put16(bare, 1);
  ziptest::Put32(bare, 46);
  ziptest::Put32(bare, 0);
  ziptest::Put16(bare, 0);
  cases.emplace_back("end record without a directory", bare);

  for (const auto& [label, bytes] : cases) {
    SCOPED_TRACE(label);
    Result result;
    SmartPtr<IZipFileReader> reader = OpenBytes(bytes, &result);
    EXPECT_NE(result, zeblib::kResultOk);
    EXPECT_FALSE(reader->LastError().empty());
    if (label != "empty mimetype" && label != "mimetype declared as 3 GB") {
      EXPECT_EQ(reader->GetEntryCount(), 0u);
    }
  }
}

// The reason the engine found is kept beside the bare code of Open.
TEST_F(ZipFileReaderTest, KeepsWhyAnArchiveOrEntryDidNotOpen) {
  RawArchive a;
  a.Add("mimetype", "application/x-test");
  a.Add("one.txt", "one");
  const std::string good = a.Build();
  const size_t directory = ziptest::Get32(good, good.size() - 22 + 16);
  struct Case {
    const char* label;
    size_t at;
    uint32_t value;
    const char* reason;
  } cases[] = {
      {"central signature", directory, 0x02014B51, "Invalid CEN signature"},
      {"local signature", 0, 0x04034B51, "Invalid signature"},
      {"split archive", good.size() - 22 + 8, 0x00010002, "Split archives not supported"},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    ziptest::Patch32(bytes, c.at, c.value);
    Result result;
    SmartPtr<IZipFileReader> reader = OpenBytes(bytes, &result);
    EXPECT_EQ(result, zeblib::kResultNoStream) << c.label;
    EXPECT_EQ(reader->LastError(), c.reason) << c.label;
  }
  std::string method = good;
  ziptest::Patch16(method, directory + 10, 12);
  EXPECT_EQ(OpenBytes(method)->LastError(), "Invalid compression");

  Result result;
  SmartPtr<IZipFileReader> reader = OpenBytes(good, &result);
  ASSERT_EQ(result, zeblib::kResultOk);
  EXPECT_EQ(reader->LastError(), "");
  EXPECT_EQ(reader->OpenEntryStream("missing", false), nullptr);
  EXPECT_EQ(reader->LastError(), "Entry not found");
  EXPECT_EQ(ReadEntry(*reader, "one.txt"), "one");
  EXPECT_EQ(reader->LastError(), "");
}

// Entries whose data differs from their records: inflation stops at the
// declared size, and the read that reaches the end fails instead of passing
// damaged or short data on as good.
TEST_F(ZipFileReaderTest, EntriesThatLieAboutTheirDataFail) {
  const std::string zeros(16 << 20, '\0');
  const std::string text = Text(4000);
  struct Case {
    const char* label;
    ziptest::RawEntry entry;
  };
  std::vector<Case> cases;
  auto add = [&](const char* label, std::string data, uint16_t method) -> ziptest::RawEntry& {
    cases.push_back({label, {}});
    cases.back().entry.name = "e";
    cases.back().entry.data = std::move(data);
    cases.back().entry.method = method;
    return cases.back().entry;
  };
  add("bomb: 16 MB declared as 1 KB", zeros, 8).uncompressed_size = 1024;
  add("1 KB that claims 1 GB", std::string(1 << 20, '\0'), 8).uncompressed_size = 1u << 30;
  add("deflated, wrong CRC", text, 8).crc = 1234;
  add("stored, wrong CRC", text, 0).crc = 1234;
  add("deflated, declared longer", text, 8).uncompressed_size = 5000;
  add("deflated, declared shorter", text, 8).uncompressed_size = 3999;
  ziptest::RawEntry& damaged = add("deflated, damaged data", text, 8);
  damaged.payload = ziptest::RawDeflate(text);
  (*damaged.payload)[damaged.payload->size() / 2] ^= 0x55;
  add("deflated, data cut short", text, 8).payload = ziptest::RawDeflate(text).substr(0, 100);
  add("stored, declared past the end", text, 0).uncompressed_size = 0xFFFFFF00u;
  // Data that says it is encrypted or patched is not decoded, whatever it holds.
  add("stored, flagged encrypted", text, 0).flags = 0x0001;
  add("deflated, flagged strongly encrypted", text, 8).flags = 0x0040;
  // Empty entries: the first read is at the end, and still the check's.
  add("stored, empty, CRC-32 of something", "", 0).crc = 1234;
  add("deflated, declared empty, not deflate data", "", 8).payload = "not deflate data at all";
  // Large enough to be inflated through a temporary file.
  const std::string big = Text(5 << 20);
  add("deflated through a file, wrong CRC", big, 8).crc = 1234;
  add("deflated through a file, declared longer", big, 8).uncompressed_size = (5 << 20) + 1;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RawArchive a;
    a.entries.push_back(c.entry);
    a.Add("after", "trailing entry");
    Result result;
    SmartPtr<IZipFileReader> reader = OpenBytes(a.Build(), &result);
    ASSERT_EQ(result, zeblib::kResultOk);
    for (bool direct : {false, true}) {
      SmartPtr<InputStream> s = reader->OpenEntryStream("e", direct);
      if (!s) continue;  // refused up front
      std::string data = ReadAll(*s, 1024);
      EXPECT_TRUE(s->ReadFailed());
      EXPECT_LE(data.size(),
                std::min<size_t>(c.entry.uncompressed_size.value_or(c.entry.data.size()), c.entry.data.size()));
    }
    EXPECT_EQ(ReadEntry(*reader, "after"), "trailing entry");
  }
  // No temporary file outlives its entry, not even a failed one.
  EXPECT_TRUE(std::filesystem::is_empty(TmpDir()));
}

// A stored entry of compressed size 0 that declares the bytes behind it as
// its own, their CRC-32 made to match, would hand out the next entry's
// header and data as good.
TEST_F(ZipFileReaderTest, StoredEntryReadsNoMoreThanItsCompressedSize) {
  RawArchive a;
  a.Add("a", "");
  a.Add("b", "the next entry");
  const std::string honest = a.Build();
  const std::string behind = honest.substr(31, 30 + 1 + 14);  // b's header and data
  a.entries[0].uncompressed_size = static_cast<uint32_t>(behind.size());
  a.entries[0].crc = ziptest::Crc(behind);
  Result result;
  SmartPtr<IZipFileReader> reader = OpenBytes(a.Build(), &result);
  ASSERT_EQ(result, zeblib::kResultOk);
  for (bool direct : {false, true}) {
    EXPECT_EQ(ReadEntry(*reader, "a", direct), "<null>") << direct;
    EXPECT_EQ(ReadEntry(*reader, "b", direct), "the next entry") << direct;
  }
}

// What Python's zipfile and unzip refuse: a local header that bears another
// name than its record, and one whose extra block pushes the entry's data
// into the next entry (the CRC-32 made to match what it would then read).
TEST_F(ZipFileReaderTest, EntriesKeepToTheirOwnBytes) {
  RawArchive a;
  a.Add("a", "hello world");
  a.Add("b", std::string(100, 'b'));
  const std::string good = a.Build();
  const size_t second = 30 + 1 + 11;  // where b's local header starts
  std::string renamed = good;
  renamed[30] = 'z';
  std::string pushed = good;
  ziptest::Patch16(pushed, 28, 8);  // a's local extra block: the next 8 bytes
  const size_t a_central = ziptest::Get32(good, good.size() - 22 + 16);
  ziptest::Patch32(pushed, a_central + 16, ziptest::Crc(good.substr(39, 11)));
  struct Case {
    const char* label;
    std::string bytes;
    const char* reads_a;
  } cases[] = {
      {"intact", good, "hello world"},
      {"local header of another name", renamed, "<null>"},
      {"extra block that pushes the data into the next entry", pushed, "<null>"},
  };
  ASSERT_EQ(good.substr(second, 4), std::string("PK\3\4", 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Result result;
    SmartPtr<IZipFileReader> reader = OpenBytes(c.bytes, &result);
    ASSERT_EQ(result, zeblib::kResultOk);
    for (bool direct : {false, true}) {
      EXPECT_EQ(ReadEntry(*reader, "a", direct), c.reads_a);
      EXPECT_EQ(ReadEntry(*reader, "b", direct), std::string(100, 'b'));
    }
  }
  // Names count in the spans: a record whose name would overlap the next
  // entry's header does not open.
  RawArchive overlapping;
  overlapping.Add("a", "");
  overlapping.Add("b", "x").local_offset = 30;
  Result result;
  OpenBytes(overlapping.Build(), &result);
  EXPECT_EQ(result, zeblib::kResultNoStream);
}

// Stored entries and deflated ones (inflated into a temporary file) seek
// alike.
TEST_F(ZipFileReaderTest, EntryStreamSeeksWithinItsWindow) {
  RawArchive a;
  std::string data;
  for (int i = 0; i < 100; ++i) data.push_back(static_cast<char>(i));
  a.Add("stored", data);
  a.Add("deflated", data, 8);
  SmartPtr<IZipFileReader> reader = OpenBytes(a.Build());
  for (const char* name : {"stored", "deflated"}) {
    SCOPED_TRACE(name);
    SmartPtr<InputStream> s = reader->OpenEntryStream(name, false);
    ASSERT_TRUE(s);
    struct Case {
      int32_t offset;
      uint32_t origin;
      int32_t position;
    } cases[] = {{10, 2, 90}, {-5, 0, 0}, {1000, 0, 100}, {-10, 1, 90}, {7, 9, 7}, {5, 1, 12}, {-3, 2, 100}};
    for (const Case& c : cases) {
      s->Seek(c.offset, c.origin);
      EXPECT_EQ(s->Tell(), c.position) << c.offset << "," << c.origin;
    }
    char byte;
    ASSERT_TRUE(s->Seek(1000, 0));
    EXPECT_EQ(s->Read(&byte, 1), 0u);
    s->Seek(42, 0);
    ASSERT_EQ(s->Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 42);
    // Reading on after seeks does not trip the CRC check, and a rewind reads whole.
    ASSERT_TRUE(s->Rewind());
    EXPECT_EQ(ReadAll(*s), data);
    EXPECT_FALSE(s->ReadFailed());
  }
}

// Entry streams share the archive stream, keep their reader alive and are
// counted: no clone writer while one is open.
TEST_F(ZipFileReaderTest, EntryStreamsOutliveTheirReader) {
  RawArchive a;
  a.Add("a", Text(3000), 8);
  a.Add("b", "stored");
  SmartPtr<IZipFileReader> reader = OpenBytes(a.Build());
  SmartPtr<InputStream> sa = reader->OpenEntryStream("a", false);
  SmartPtr<InputStream> sb = reader->OpenEntryStream("b", false);
  ASSERT_TRUE(sa && sb);
  EXPECT_FALSE(reader->CreateCloneWriter());
  char buf[3];
  ASSERT_EQ(sb->Read(buf, 3), 3u);
  EXPECT_EQ(ReadAll(*sa), Text(3000));
  EXPECT_EQ(ReadAll(*sb), "red");
  sa.Reset();
  EXPECT_FALSE(reader->CreateCloneWriter());
  reader.Reset();  // the stream keeps the reader
  ASSERT_TRUE(sb->Rewind());
  EXPECT_EQ(ReadAll(*sb), "stored");
  sb.Reset();

  reader = OpenBytes(a.Build());
  reader->OpenEntryStream("a", true).Reset();
  EXPECT_TRUE(reader->CreateCloneWriter());
  EXPECT_FALSE(reader->OpenEntryStream("missing", false));
  reader->Close();
  EXPECT_EQ(reader->GetEntryCount(), 0u);
  EXPECT_FALSE(reader->OpenEntryStream("a", false));
}

// The engine reads no ZIP64 records. An end record that defers to them tells
// only part of the archive (at most 65535 of its entries), so the archive
// does not open; one of exactly 65535 entries without them still does.
TEST_F(ZipFileReaderTest, RefusesZip64ArchivesRatherThanListingPartOfThem) {
  auto many = [](uint32_t count) {
    RawArchive a;
    for (uint32_t i = 0; i < count; ++i) a.Add("e" + std::to_string(i), "");
    if (count > 0xFFFF) a.disk_entries = a.total_entries = 0xFFFF;
    return a.Build();
  };
  // What a ZIP64 writer puts before the end record: the ZIP64 end record,
  // then the locator that points at it.
  auto with_zip64 = [](std::string bytes, uint64_t count) {
    const size_t end = bytes.size() - 22;
    std::string records;
    ziptest::Put32(records, 0x06064B50);
    ziptest::Put32(records, 44);
    ziptest::Put32(records, 0);
    ziptest::Put16(records, 45);
    ziptest::Put16(records, 45);
    ziptest::Put32(records, 0);
    ziptest::Put32(records, 0);
    for (uint64_t value : {count, count, uint64_t{ziptest::Get32(bytes, end + 12)},
                           uint64_t{ziptest::Get32(bytes, end + 16)}}) {
      ziptest::Put32(records, static_cast<uint32_t>(value));
      ziptest::Put32(records, static_cast<uint32_t>(value >> 32));
    }
    ziptest::Put32(records, 0x07064B50);
    ziptest::Put32(records, 0);
    ziptest::Put32(records, static_cast<uint32_t>(end));
    ziptest::Put32(records, 0);
    ziptest::Put32(records, 1);
    bytes.insert(end, records);
    return bytes;
  };
  Result result;
  SmartPtr<IZipFileReader> reader = OpenBytes(with_zip64(many(65537), 65537), &result);
  EXPECT_EQ(result, zeblib::kResultNoStream);
  EXPECT_EQ(reader->GetEntryCount(), 0u);
  EXPECT_EQ(reader->LastError(), "ZIP64 archives not supported");

  RawArchive two;
  two.Add("a", "1");
  two.Add("b", "2");
  std::string small = with_zip64(two.Build(), 2);
  ziptest::Patch32(small, small.size() - 22 + 12, 0xFFFFFFFF);  // the size is in the ZIP64 record
  OpenBytes(small, &result);
  EXPECT_EQ(result, zeblib::kResultNoStream);

  reader = OpenBytes(many(65535), &result);
  EXPECT_EQ(result, zeblib::kResultOk);
  EXPECT_EQ(reader->GetEntryCount(), 65535u);
}

TEST_F(ZipFileReaderTest, TooManyReadCompletedCallsAreAnInternalError) {
  zeblib::ZipFileReaderImpl reader;
  try {
    reader.ReadCompleted();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Internal error!!! Too many calls to ReadCompleted!");
  }
}

// An archive stream that claims to be 2 GiB or more is refused before any
// search: 32-bit signed positions cannot address it.
TEST_F(ZipFileReaderTest, RefusesArchivesOf2GiBOrMore) {
  class HugeStream : public testsupport::MemoryInputStream {
   public:
    using MemoryInputStream::MemoryInputStream;
    int32_t Tell() override { return at_end_ ? -1 : MemoryInputStream::Tell(); }
    bool Seek(int32_t offset, uint32_t origin) override {
      at_end_ = origin == zeblib::kSeekEnd;
      return MemoryInputStream::Seek(offset, origin);
    }

   private:
    bool at_end_ = false;
  };
  RawArchive a;
  a.Add("a", "x");
  SmartPtr<IZipFileReader> reader = CreateZipFileReader();
  EXPECT_EQ(reader->Open(zeblib::MakeSmart<HugeStream>(a.Build())), zeblib::kResultNoStream);
  EXPECT_EQ(reader->Open(nullptr), zeblib::kResultNoStream);
}

}  // namespace
