// The ZIP form of packages, read: archives made by Python's zipfile and by
// Info-ZIP zip, entry metadata (times, Mac type and creator), name lookups,
// enumeration, readers made on streams, and entries read as they inflate.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/zeblib/ExplodeTestSupport.h"
#include "tests/zeblib/ZipPackageTestSupport.h"
#include "zeblib/ExplodePackage.h"
#include "zeblib/JobBagPackageImpl.h"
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

// Deflated entries are inflated as they are read, so damage shows where the
// data ends: the read that reaches the end comes back short and the stream
// tells of a failure. A caller that seeks in a deflated entry first meets the
// damage at the seek.
TEST_F(ZipPackageReaderTest, DamagedEntryFailsTheReadThatReachesItsEnd) {
  const std::string data = ziptest::Random(50000, 7) + std::string(70000, 'd');
  ziptest::RawArchive raw;
  raw.Add("mimetype", "application/x-test");
  raw.Add("crc.txt", data, 8).crc = 0x12345678;
  raw.Add("long.txt", data, 8).uncompressed_size = 120001;  // the deflate data ends first
  raw.Add("short.txt", data, 8).uncompressed_size = 119999;  // the deflate data goes on
  raw.Add("stored.txt", data).crc = 0x12345678;
  raw.Add("good.txt", data, 8);
  SmartPtr<InputStream> archive = ziptest::MemoryIn(raw.Build());
  std::unique_ptr<PackageReader> reader(CreateZipPackageReaderForStream(archive.Get()));
  ASSERT_TRUE(reader);
  const struct {
    const char* name;
    size_t declared;
    bool deflated;
  } damaged[] = {
      {"crc.txt", 120000, true}, {"long.txt", 120001, true}, {"short.txt", 119999, true}, {"stored.txt", 120000, false}};
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.name);
    for (uint32_t chunk : {1000u, 65536u}) {
      SmartPtr<InputStream> in = reader->OpenInputStream(EntryPath(c.name));
      ASSERT_TRUE(in);
      const std::string read = ziptest::ReadAll(*in, chunk);
      EXPECT_LT(read.size(), c.declared) << chunk;
      EXPECT_TRUE(in->ReadFailed()) << chunk;
      char byte;
      EXPECT_EQ(in->Read(&byte, 1), 0u) << "a failed stream stays failed";
    }
    if (!c.deflated) continue;
    SmartPtr<InputStream> seeking = reader->OpenInputStream(EntryPath(c.name));
    ASSERT_TRUE(seeking);
    EXPECT_FALSE(seeking->Seek(100, kSeekBegin));
    EXPECT_TRUE(seeking->ReadFailed());
    char byte;
    EXPECT_EQ(seeking->Read(&byte, 1), 0u);
  }
  SmartPtr<InputStream> good = reader->OpenInputStream(EntryPath("good.txt"));
  ASSERT_TRUE(good);
  EXPECT_EQ(ziptest::ReadAll(*good, 65536), data);
  EXPECT_FALSE(good->ReadFailed());
}

// Reads of every size: the last output block may end before inflate has
// seen the end of the deflate data, whose last input it already holds.
TEST_F(ZipPackageReaderTest, DeflatedEntriesReadWholeInReadsOfAnySize) {
  const std::vector<std::string> contents = {std::string("\x00\x01\xFF", 3) + std::string(70000, 'd'),
                                             ziptest::Random(100000, 3) + std::string(100000, 't'), "x", ""};
  ziptest::RawArchive raw;
  for (size_t i = 0; i < contents.size(); ++i) raw.Add("e" + std::to_string(i), contents[i], 8);
  SmartPtr<InputStream> archive = ziptest::MemoryIn(raw.Build());
  std::unique_ptr<PackageReader> reader(CreateZipPackageReaderForStream(archive.Get()));
  ASSERT_TRUE(reader);
  for (size_t i = 0; i < contents.size(); ++i) {
    for (uint32_t chunk : {1u, 7u, 1000u, 4096u, 65536u, 1u << 20}) {
      SmartPtr<InputStream> in = reader->OpenInputStream(EntryPath("e" + std::to_string(i)));
      ASSERT_TRUE(in);
      EXPECT_EQ(ziptest::ReadAll(*in, chunk), contents[i]) << i << " in reads of " << chunk;
      EXPECT_FALSE(in->ReadFailed()) << i << " in reads of " << chunk;
    }
  }
}

// A caller that moves about in an entry sees a deflated one as it sees a
// stored one.
TEST_F(ZipPackageReaderTest, DeflatedEntriesSeekAsStoredOnesDo) {
  const std::string data = ziptest::Random(30000, 5) + std::string(90000, 's');
  ziptest::RawArchive raw;
  raw.Add("stored.bin", data);
  raw.Add("deflated.bin", data, 8);
  SmartPtr<InputStream> archive = ziptest::MemoryIn(raw.Build());
  std::unique_ptr<PackageReader> reader(CreateZipPackageReaderForStream(archive.Get()));
  ASSERT_TRUE(reader);
  for (const char* name : {"stored.bin", "deflated.bin"}) {
    SCOPED_TRACE(name);
    SmartPtr<InputStream> in = reader->OpenInputStream(EntryPath(name));
    ASSERT_TRUE(in);
    std::string part(5000, '\0');
    ASSERT_EQ(in->Read(part.data(), 5000), 5000u);
    EXPECT_EQ(part, data.substr(0, 5000));
    EXPECT_EQ(in->Tell(), 5000);
    EXPECT_TRUE(in->Seek(0, kSeekCurrent));
    // From where the reads stopped, not from the front.
    EXPECT_TRUE(in->Seek(100, kSeekCurrent));
    EXPECT_EQ(in->Tell(), 5100);
    ASSERT_EQ(in->Read(part.data(), 10), 10u);
    EXPECT_EQ(part.substr(0, 10), data.substr(5100, 10));
    EXPECT_TRUE(in->Seek(5000, kSeekBegin));
    EXPECT_EQ(in->Tell(), 5000);
    EXPECT_TRUE(in->Seek(0, kSeekEnd));
    EXPECT_EQ(in->Tell(), static_cast<int32_t>(data.size()));
    EXPECT_TRUE(in->Seek(100, kSeekBegin));
    EXPECT_EQ(in->Tell(), 100);
    EXPECT_TRUE(in->Seek(-50, kSeekCurrent));
    ASSERT_EQ(in->Read(part.data(), 10), 10u);
    EXPECT_EQ(part.substr(0, 10), data.substr(50, 10));
    EXPECT_TRUE(in->Rewind());
    EXPECT_EQ(ziptest::ReadAll(*in, 4096), data);
    EXPECT_FALSE(in->ReadFailed());
  }
}

// A job-bag package read through the ZIP form.
struct ZipForm {
  static bool IsUcf() { return true; }
  static PackageReader* CreateReader() { return CreateZipPackageReader(); }
};

// Found only as its last bytes are read, a damaged entry still fails the
// explode and the copy that read it, and leaves no part of it behind.
TEST_F(ZipPackageReaderTest, DamagedEntryFailsExplodeAndCopyLeavingNoPartOfIt) {
  ziptest::RawArchive raw;
  raw.Add("mimetype", "application/x-test");
  raw.Add("Manifest.fvjb", testsupport::ManifestText({{"a", "a.txt"}, {"b", "b/bad.bin"}}), 8);
  raw.Add("a.txt", "alpha", 8);
  raw.Add("b/bad.bin", ziptest::Random(300000, 9), 8).crc = 0x12345678;
  const fs::path archive = dir() / "bag.zip";
  testsupport::WriteFile(archive, raw.Build());
  auto package = MakeSmart<ConcreteJobBagPackageImpl<ZipForm>>(GetDefaultManifestPath());
  ASSERT_EQ(package->Open(FileURI(archive)), kResultOk);

  const fs::path exploded = dir() / "exploded";
  EXPECT_EQ(ExplodePackage(package.Get(), testsupport::FileOf(exploded), nullptr, nullptr), kResultIOError);
  const fs::path copied = dir() / "copied";
  std::unique_ptr<PackageWriter> writer(CreateDirectoryPackageWriter());
  ASSERT_EQ(writer->Create(FileURI(copied), vendra::tqs::TqString()), kResultOk);
  const vendra::tqs::TqFile copiedFolder = testsupport::FileOf(copied);
  EXPECT_EQ(CopyPackage(package.Get(), vendra::tqs::TqPath(), writer.get(), nullptr, &copiedFolder), kResultIOError);
  for (const fs::path& folder : {exploded, copied}) {
    SCOPED_TRACE(folder.filename().string());
    std::map<std::string, std::string> tree = testsupport::ListTree(folder);
    EXPECT_EQ(tree.count("b/bad.bin"), 0u);
    EXPECT_EQ(tree.count("Manifest.fvjb"), 0u);
  }
}

}  // namespace
}  // namespace zeblib
