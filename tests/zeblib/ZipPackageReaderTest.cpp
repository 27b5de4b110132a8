// The ZIP form of packages, read: archives made by Python's zipfile and by
// Info-ZIP zip, entry metadata (times, Mac type and creator), name lookups,
// enumeration and readers made on streams.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/zeblib/ZipPackageTestSupport.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/ZipPackageReader.h"

namespace zeblib {
namespace {

namespace fs = std::filesystem;
using testsupport::EntryPath;
using testsupport::FileTimeOf;
using testsupport::FileURI;
using testsupport::FourCC;
using ziptest::ListingEnumerator;
using ziptest::Quote;
using ziptest::ReadEntry;

// Entries of every kind the reader must tell apart: a media type first, a
// ZipIt field, a foreign extra field, none, and a UTF-8 name.
const char kPythonArchive[] = R"(
import struct, sys, zipfile
def zipit(t, c): return struct.pack('<HH', 0x2705, 16) + b'ZPIT' + t + c + b'\0' * 4
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype', (2020, 1, 2, 3, 4, 6)), 'application/x-test')
    i = zipfile.ZipInfo('assets/a.png', (2024, 5, 6, 7, 8, 10)); i.extra = zipit(b'PNGf', b'8BIM')
    z.writestr(i, bytes(range(256)) * 40, zipfile.ZIP_DEFLATED)
    i = zipfile.ZipInfo('other.bin', (2021, 12, 31, 23, 59, 58)); i.extra = struct.pack('<HHBI', 0x5455, 5, 1, 0)
    z.writestr(i, b'foreign extra')
    z.writestr(zipfile.ZipInfo('caf\u00e9/\u00fc.txt', (2023, 3, 3, 3, 3, 4)), 'utf-8 name', zipfile.ZIP_DEFLATED)
)";

class ZipPackageReaderTest : public ziptest::ZipPackageTest {
 protected:
  fs::path MakePythonArchive() {
    fs::path archive = dir() / "py.zip";
    std::string log;
    EXPECT_EQ(ziptest::RunPython(dir(), kPythonArchive, Quote(archive), &log), 0) << log;
    return archive;
  }

  static std::unique_ptr<PackageReader> Open(const fs::path& archive) {
    return std::unique_ptr<PackageReader>(CreatePackageReader(FileURI(archive)));
  }
};

TEST_F(ZipPackageReaderTest, ReadsAnArchiveOfPython) {
  std::unique_ptr<PackageReader> reader = Open(MakePythonArchive());
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->IsUcf());

  ListingEnumerator all;
  reader->Enumerate(all);
  EXPECT_EQ(all.paths, (std::vector<std::string>{"assets/a.png", "other.bin", "caf\u00e9/\u00fc.txt"}));

  std::string png;
  for (int i = 0; i < 40; ++i) {
    for (int b = 0; b < 256; ++b) png.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(ReadEntry(*reader, "assets/a.png"), png);
  EXPECT_EQ(ReadEntry(*reader, "Assets/A.PNG"), png);
  EXPECT_EQ(ReadEntry(*reader, "other.bin"), "foreign extra");
  EXPECT_EQ(ReadEntry(*reader, "caf\u00e9/\u00fc.txt"), "utf-8 name");
  EXPECT_EQ(ReadEntry(*reader, "missing.txt"), "<null>");
}

TEST_F(ZipPackageReaderTest, EntryInfoCarriesTimeTypeAndCreator) {
  std::unique_ptr<PackageReader> reader = Open(MakePythonArchive());
  ASSERT_TRUE(reader);
  const uint32_t kPreset = FourCC("KEEP");
  struct Case {
    std::string path;
    int64_t seconds;  // Unix time of the stored DOS time, read in UTC
    uint32_t type, creator;  // after a record preset with kPreset
  } cases[] = {
      {"assets/a.png", 1714979290 /* 2024-05-06 07:08:10 */, FourCC("PNGf"), FourCC("8BIM")},
      {"ASSETS/a.PNG", 1714979290 /* 2024-05-06 07:08:10 */, FourCC("PNGf"), FourCC("8BIM")},
      // An extra field without the ZipIt block tells nothing: the record keeps its codes.
      {"other.bin", 1640995198 /* 2021-12-31 23:59:58 */, kPreset, kPreset},
      // No extra field at all means no codes. Lookups fold case.
      {"MimeType", 1577934246 /* 2020-01-02 03:04:06 */, 0, 0},
  };
  for (const Case& c : cases) {
    EntryInfo info{0, kPreset, kPreset};
    EXPECT_EQ(reader->GetEntryInfo(EntryPath(c.path), &info), kResultOk) << c.path;
    EXPECT_EQ(info.time, FileTimeOf(c.seconds)) << c.path;
    EXPECT_EQ(info.type, c.type) << c.path;
    EXPECT_EQ(info.creator, c.creator) << c.path;
  }
  EXPECT_EQ(reader->GetEntryInfo(EntryPath("other.bin"), nullptr), kResultOk);
  EntryInfo untouched{7, 7, 7};
  EXPECT_EQ(reader->GetEntryInfo(EntryPath("missing.bin"), &untouched), kResultEntryNotFound);
  EXPECT_EQ(untouched.time, 7u);
}

TEST_F(ZipPackageReaderTest, ReadsAnArchiveOfInfoZip) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"Manifest.fvjb", "<manifest/>\n"},
      {"assets/logo.bin", std::string("\x00\xFF\x10", 3) + std::string(5000, 'x')},
      {"resources/styles.txt", std::string(20000, 's')},
  };
  const int64_t kSeconds = 1700000000;  // even, so zip's two-second rounding is exact
  for (const auto& [name, data] : files) {
    testsupport::WriteFile(dir() / "src" / name, data);
    fs::last_write_time(dir() / "src" / name,
                        fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(kSeconds))));
  }
  fs::path archive = dir() / "z.zip";
  std::string log;
  // zip adds an entry per folder; ".bin" files are stored, the rest deflated.
  ASSERT_EQ(testsupport::RunCommand("cd " + Quote(dir() / "src") + " && zip -q -r -n .bin " + Quote(archive) + " .",
                                    &log),
            0)
      << log;

  std::unique_ptr<PackageReader> reader = Open(archive);
  ASSERT_TRUE(reader);
  ListingEnumerator all;
  reader->Enumerate(all);
  std::sort(all.paths.begin(), all.paths.end());
  // Files only, as the folder form reports them.
  EXPECT_EQ(all.paths, (std::vector<std::string>{"Manifest.fvjb", "assets/logo.bin", "resources/styles.txt"}));
  for (const auto& [name, data] : files) {
    EXPECT_EQ(ReadEntry(*reader, name), data) << name;
    EntryInfo info;
    ASSERT_EQ(reader->GetEntryInfo(EntryPath(name), &info), kResultOk) << name;
    EXPECT_EQ(info.time, FileTimeOf(kSeconds)) << name;
    // zip's own extra fields carry no Mac codes.
    EXPECT_EQ(info.type, 0u) << name;
    EXPECT_EQ(info.creator, 0u) << name;
  }
}

TEST_F(ZipPackageReaderTest, EnumerationStopsAtTheFirstFalse) {
  std::unique_ptr<PackageReader> reader = Open(MakePythonArchive());
  ASSERT_TRUE(reader);
  ListingEnumerator two(2);
  reader->Enumerate(two);
  EXPECT_EQ(two.paths, (std::vector<std::string>{"assets/a.png", "other.bin"}));
}

TEST_F(ZipPackageReaderTest, EntryStreamOutlivesItsReader) {
  std::unique_ptr<PackageReader> reader = Open(MakePythonArchive());
  ASSERT_TRUE(reader);
  SmartPtr<InputStream> stored = reader->OpenInputStream(EntryPath("other.bin"));
  SmartPtr<InputStream> deflated = reader->OpenInputStream(EntryPath("caf\u00e9/\u00fc.txt"));
  ASSERT_TRUE(stored && deflated);
  reader.reset();
  EXPECT_EQ(ziptest::ReadAll(*stored), "foreign extra");
  EXPECT_EQ(ziptest::ReadAll(*deflated), "utf-8 name");
}

// Lookups fold case, so beside "mimetype" a "MimeType" could only ever read
// as the media type: such an archive does not open.
TEST_F(ZipPackageReaderTest, NamesThatMatchFoldedDoNotOpen) {
  fs::path archive = dir() / "twice.zip";
  std::string log;
  ASSERT_EQ(ziptest::RunPython(dir(), R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('mimetype', 'application/x-test')
    z.writestr('MimeType', 'not the media type')
)", Quote(archive), &log),
            0)
      << log;
  EXPECT_FALSE(Open(archive));
}

TEST_F(ZipPackageReaderTest, ReaderOnAStreamGivesNoUpdater) {
  ziptest::RawArchive raw;
  raw.Add("mimetype", "application/x-test");
  raw.Add("a.txt", "deflated data, deflated data, deflated data", 8);
  SmartPtr<InputStream> stream = ziptest::MemoryIn(raw.Build());
  std::unique_ptr<PackageReader> reader(CreateZipPackageReaderForStream(stream.Get()));
  stream.Reset();  // the reader keeps its own reference
  ASSERT_TRUE(reader);
  EXPECT_EQ(ReadEntry(*reader, "A.TXT"), "deflated data, deflated data, deflated data");
  EXPECT_EQ(reader->CreateUpdater(), nullptr);
}

TEST_F(ZipPackageReaderTest, RefusesWhatIsNoArchive) {
  EXPECT_EQ(CreateZipPackageReaderForStream(nullptr), nullptr);
  EXPECT_EQ(CreateZipPackageReaderForStream(ziptest::MemoryIn("PK but nothing else").Get()), nullptr);
  EXPECT_EQ(ZipPackageReader().OpenStream(nullptr), kResultNoStream);

  testsupport::WriteFile(dir() / "text.zip", "plain text, not an archive");
  EXPECT_EQ(Open(dir() / "text.zip"), nullptr);
  EXPECT_EQ(Open(dir() / "missing.zip"), nullptr);

  ZipPackageReader missing;
  EXPECT_EQ(missing.Open(FileURI(dir() / "missing.zip")), kResultNoStream);
  EXPECT_EQ(missing.CreateUpdater(), nullptr);
}

TEST_F(ZipPackageReaderTest, DamagedEntryGivesNoStream) {
  ziptest::RawArchive raw;
  raw.Add("mimetype", "application/x-test");
  raw.Add("bad.txt", std::string(4000, 'd'), 8).crc = 0x12345678;
  raw.Add("good.txt", std::string(4000, 'g'), 8);
  SmartPtr<InputStream> stream = ziptest::MemoryIn(raw.Build());
  std::unique_ptr<PackageReader> reader(CreateZipPackageReaderForStream(stream.Get()));
  ASSERT_TRUE(reader);
  EXPECT_EQ(ReadEntry(*reader, "bad.txt"), "<null>");
  EXPECT_EQ(ReadEntry(*reader, "good.txt"), std::string(4000, 'g'));
}

}  // namespace
}  // namespace zeblib
