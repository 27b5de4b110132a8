// Packages whose records lie: an entry never reads as good unless its bytes
// are the ones its record vouches for, and never with bytes that belong to
// another entry or to the archive's own records.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pkg/IPkgStream.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/zip/ZpRecords.h"
#include "tests/pkg/PackageTestSupport.h"
#include "tests/pkg/ZipTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using pkgtest::ArchiveEntry;
using pkgtest::Le16;
using pkgtest::Le32;
using pkgtest::Le64;
using pkgtest::PatchFile;

constexpr char kHello[] = "hello world";

ArchiveEntry Entry(std::string name, std::string data, bool deflate = false) {
  ArchiveEntry e;
  e.name = std::move(name);
  e.data = std::move(data);
  e.deflate = deflate;
  return e;
}

// Where each entry's central record starts, for archives of WriteArchive
// whose entries carry no type-and-creator field.
std::vector<uint64_t> CentralOffsets(const pkgtest::ArchiveResult& r,
                                     const std::vector<ArchiveEntry>& entries) {
  std::vector<uint64_t> out;
  uint64_t at = r.central_offset;
  for (const ArchiveEntry& e : entries) {
    out.push_back(at);
    at += pkg::zip::kZpCentralDirHeaderSize + e.name.size();
  }
  return out;
}

// The entry's bytes read the way `read` says, or "code N" for the failure.
template <class F>
std::string Outcome(F&& read) {
  try {
    return read();
  } catch (const pkg::PackageException& e) {
    return "code " + std::to_string(e.GetErrorCode());
  }
}

std::string Code(int32_t code) { return "code " + std::to_string(code); }

class PackageHostileTest : public pkgtest::PackageTest {
 protected:
  // An archive of `entries`, changed by `patch` (given the layout and the
  // central record offsets).
  template <class Patch>
  std::string Make(const std::vector<ArchiveEntry>& entries, Patch&& patch) {
    const std::string path = Path("hostile" + std::to_string(++made_) + ".zip");
    const pkgtest::ArchiveResult r = pkgtest::WriteArchive(path, entries);
    const std::vector<uint64_t> central = CentralOffsets(r, entries);
    patch(path, r, central);
    return path;
  }

  std::shared_ptr<pkg::IPackage> Open(const std::string& path) {
    return factory().OpenPackage(path, pkg::kPkgOpenRead);
  }

  std::shared_ptr<pkg::IPkgStream> Stream(pkg::IPackage& package, const std::string& name) {
    auto stream = package.GetFile(name, true)->OpenStream(pkg::kPkgModeIn, false);
    stream->exceptions(std::ios::badbit);
    return stream;
  }

  int made_ = 0;
};

TEST_F(PackageHostileTest, EveryEntryReadToItsEndIsChecked) {
  const std::string wrong_crc_stored =
      Make({Entry("a", kHello)}, [](auto& p, auto&, auto& c) { PatchFile(p, c[0] + 16, Le32(1)); });
  const std::string wrong_crc_deflated = Make({Entry("a", std::string(3000, 'x'), true)},
                                              [](auto& p, auto&, auto& c) { PatchFile(p, c[0] + 16, Le32(1)); });
  struct Case {
    const char* what;
    std::string path;
    std::string (*read)(pkg::IPkgStream&);
    std::string expected;
  } cases[] = {
      {"empty record whose CRC-32 is not that of nothing",
       Make({Entry("a", "")}, [](auto& p, auto&, auto& c) { PatchFile(p, c[0] + 16, Le32(0x12345678)); }),
       [](pkg::IPkgStream& s) { return pkgtest::ReadStream(s); }, Code(pkg::kErrDecompressing)},
      {"stored record of 11 bytes with compressed size 0",
       Make({Entry("a", "")},
            [](auto& p, auto&, auto& c) {
              PatchFile(p, c[0] + 16, Le32(pkgtest::Crc32(kHello)));
              PatchFile(p, c[0] + 24, Le32(11));
            }),
       nullptr, Code(pkg::kErrDecompressing)},
      {"stored, wrong CRC-32, read whole", wrong_crc_stored,
       [](pkg::IPkgStream& s) { return pkgtest::ReadStream(s); }, Code(pkg::kErrDecompressing)},
      {"stored, wrong CRC-32, read again from 0 after a few bytes", wrong_crc_stored,
       [](pkg::IPkgStream& s) {
         char head[3];
         s.read(head, sizeof head);
         s.seekg(0);
         return pkgtest::ReadStream(s);
       },
       Code(pkg::kErrDecompressing)},
      {"stored, wrong CRC-32, read from 0 after a seek to the end", wrong_crc_stored,
       [](pkg::IPkgStream& s) {
         s.seekg(0, std::ios::end);
         s.seekg(0, std::ios::beg);
         return pkgtest::ReadStream(s);
       },
       Code(pkg::kErrDecompressing)},
      {"stored, wrong CRC-32, only what follows a seek is read", wrong_crc_stored,
       [](pkg::IPkgStream& s) {
         s.seekg(5);
         return pkgtest::ReadStream(s);
       },
       std::string(kHello + 5)},
      {"stored, wrong CRC-32, the last bytes from the end", wrong_crc_stored,
       [](pkg::IPkgStream& s) {
         s.seekg(-3, std::ios::end);
         return pkgtest::ReadStream(s);
       },
       "rld"},
      {"deflate data under another method",
       Make({Entry("a", std::string(3000, 'x'), true)},
            [](auto& p, auto&, auto& c) { PatchFile(p, c[0] + 10, Le16(9)); }),
       [](pkg::IPkgStream& s) { return pkgtest::ReadStream(s); }, Code(pkg::kErrDecompressing)},
      {"plain data flagged as encrypted",
       Make({Entry("a", kHello)}, [](auto& p, auto&, auto& c) { PatchFile(p, c[0] + 8, Le16(0x0801)); }),
       [](pkg::IPkgStream& s) { return pkgtest::ReadStream(s); }, Code(pkg::kErrDecompressing)},
      {"deflated, wrong CRC-32, read from 0 after a seek", wrong_crc_deflated,
       [](pkg::IPkgStream& s) {
         s.seekg(0, std::ios::end);
         s.seekg(0);
         return pkgtest::ReadStream(s);
       },
       Code(pkg::kErrDecompressing)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto package = Open(c.path);
    EXPECT_EQ(Outcome([&] {
                auto stream = Stream(*package, "a");
                return c.read != nullptr ? c.read(*stream) : pkgtest::ReadStream(*stream);
              }),
              c.expected);
  }
}

// 32 records of distinct names share one deflated entry: read one by one
// they would give 32 MiB out of a few KiB, and their records as files.
TEST_F(PackageHostileTest, EntriesThatShareBytesDoNotOpen) {
  constexpr int kRecords = 32;
  const std::string path = Path("shared.zip");
  const pkgtest::ArchiveResult r =
      pkgtest::WriteArchive(path, {Entry("b000", std::string(1 << 20, '\0'), true)});
  std::string bytes = testsupport::ReadFile(path);
  const std::string record = bytes.substr(r.central_offset, pkg::zip::kZpCentralDirHeaderSize + 4);
  std::string out = bytes.substr(0, r.central_offset);
  for (int i = 0; i < kRecords; ++i) {
    std::string copy = record;
    const std::string name = "b" + std::string(i < 10 ? "00" : "0") + std::to_string(i);
    copy.replace(pkg::zip::kZpCentralDirHeaderSize, 4, name);
    out += copy;
  }
  out += Le32(pkg::zip::kZpEndCentralDirSignature) + Le16(0) + Le16(0) + Le16(kRecords) +
         Le16(kRecords) + Le32(kRecords * static_cast<uint32_t>(record.size())) +
         Le32(static_cast<uint32_t>(r.central_offset)) + Le16(0);
  testsupport::WriteFile(path, out);
  EXPECT_EQ(pkgtest::CodeOf([&] { Open(path); }), pkg::kErrCdhShortRead);
}

TEST_F(PackageHostileTest, EntriesMustKeepToTheirOwnBytes) {
  const std::vector<ArchiveEntry> two = {Entry("a", kHello), Entry("b", std::string(100, 'b'))};
  struct Case {
    const char* what;
    std::string path;
    int32_t open_code;  // -1: opens
    std::string read_a;
  } cases[] = {
      {"intact", Make(two, [](auto&, auto&, auto&) {}), -1, kHello},
      {"local header of another name",
       Make(two, [](auto& p, auto& r, auto&) { PatchFile(p, r.local_offsets[0] + 30, "z"); }), -1,
       Code(pkg::kErrBadLfhSignature)},
      {"data running into the next entry, its CRC-32 made to match",
       Make(two,
            [](auto& p, auto& r, auto& c) {
              const uint64_t start = r.local_offsets[0] + 31;
              const uint32_t size = static_cast<uint32_t>(r.local_offsets[1] + 40 - start);
              PatchFile(p, c[0] + 16, Le32(pkgtest::Crc32(pkgtest::FileBytes(p, start, size))));
              PatchFile(p, c[0] + 20, Le32(size) + Le32(size));
            }),
       pkg::kErrCdhShortRead, ""},
      {"data running into the directory",
       Make(two,
            [](auto& p, auto& r, auto& c) {
              const uint32_t size = static_cast<uint32_t>(r.central_offset + 10 - (r.local_offsets[1] + 31));
              PatchFile(p, c[1] + 20, Le32(size) + Le32(size));
            }),
       pkg::kErrCdhShortRead, ""},
      {"a local extra block that pushes the data into the next entry",
       Make(two,
            [](auto& p, auto& r, auto& c) {
              // The record still says 11 bytes; with 8 bytes of extra block they
              // end inside the next local header.
              PatchFile(p, r.local_offsets[0] + 28, Le16(8));
              PatchFile(p, c[0] + 16, Le32(pkgtest::Crc32(pkgtest::FileBytes(p, r.local_offsets[0] + 39, 11))));
            }),
       -1, Code(pkg::kErrCdhShortRead)},
      {"an uncompressed size of 2^63 from ZIP64",
       Make({Entry("a", kHello)},
            [](auto& p, auto&, auto& c) {
              PatchFile(p, c[0] + 24, Le32(0xFFFFFFFF));
              PatchFile(p, c[0] + 30, Le16(12));
              // The record grows by a ZIP64 field: the end record behind it
              // moves, and the directory's size grows.
              std::string bytes = testsupport::ReadFile(p);
              bytes.insert(c[0] + 47, Le16(1) + Le16(8) + Le64(1ull << 63));
              testsupport::WriteFile(p, bytes);
              const uint64_t end = bytes.size() - pkg::zip::kZpEndCentralDirSize;
              PatchFile(p, end + 12, Le32(static_cast<uint32_t>(pkg::zip::kZpCentralDirHeaderSize + 1 + 12)));
            }),
       pkg::kErrFileSizeTooBig, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<pkg::IPackage> package;
    const int32_t code = pkgtest::CodeOf([&] { package = Open(c.path); });
    EXPECT_EQ(code, c.open_code);
    if (package == nullptr) continue;
    EXPECT_EQ(Outcome([&] { return pkgtest::ReadStream(*Stream(*package, "a")); }), c.read_a);
    EXPECT_EQ(Outcome([&] { return pkgtest::ReadStream(*Stream(*package, "b")); }), std::string(100, 'b'));
  }
}

// Only a record that a lookup of its own name finds is listed: a second
// record of one name, or a name that a lookup rewrites, would list bytes
// that cannot be opened under it. The package names what it left out.
TEST_F(PackageHostileTest, ListsOnlyEntriesItCanOpenByName) {
  const std::string path = Make({Entry("a.txt", "first"), Entry("a.txt", "second"), Entry("./b.txt", "b"),
                                 Entry("c//d.txt", "d"), Entry("/e.txt", "e"), Entry("../g.txt", "g"),
                                 Entry("f.txt", "f")},
                                [](auto&, auto&, auto&) {});
  auto package = Open(path);
  EXPECT_EQ(pkgtest::ListEntries(*package), (std::vector<std::string>{"a.txt", "f.txt"}));
  EXPECT_EQ(package->GetUnlistedEntryNames(),
            (std::vector<std::string>{"a.txt", "./b.txt", "c//d.txt", "/e.txt", "../g.txt"}));
  EXPECT_EQ(pkgtest::ReadEntry(*package, "a.txt"), "first");
  for (const std::string& name : pkgtest::ListEntries(*package)) {
    EXPECT_NO_THROW(pkgtest::ReadEntry(*package, name)) << name;
  }
  package->Close();
  EXPECT_EQ(pkgtest::CodeOf([&] { package->GetUnlistedEntryNames(); }), pkg::kErrIllegalState);

  auto whole = Open(Make({Entry("a.txt", "a"), Entry("b/c.txt", "c")}, [](auto&, auto&, auto&) {}));
  EXPECT_TRUE(whole->GetUnlistedEntryNames().empty());
}

// Only the exact name "mimetype" holds the media type; another spelling is
// an ordinary entry, listed and kept through an update like any other.
TEST_F(PackageHostileTest, OnlyTheExactNameMimetypeIsTheMediaType) {
  const std::string path = Make({Entry("MIMETYPE", "x/y"), Entry("a.txt", "a")}, [](auto&, auto&, auto&) {});
  std::vector<std::string> listed = {"MIMETYPE", "a.txt"};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto package = factory().OpenPackage(path, pkg::kPkgOpenReadWrite);
    EXPECT_EQ(package->GetMimeType(), "");
    EXPECT_EQ(package->GetConformanceError(), static_cast<uint32_t>(pkg::kErrMissingMimetype));
    EXPECT_EQ(pkgtest::ListEntries(*package), listed);
    EXPECT_EQ(pkgtest::ReadEntry(*package, "MIMETYPE"), "x/y");
    package->BeginUpdate();
    const std::string name = "b" + std::to_string(round) + ".txt";
    package->GetFile(name, false)->OpenStream(pkg::kPkgModeOut, false)->Close();
    package->CommitUpdate();
    package->Close();
    listed.push_back(name);
  }
}

TEST_F(PackageHostileTest, SeeksThatOverflowFailCleanly) {
  auto package = Open(Make({Entry("a", kHello)}, [](auto&, auto&, auto&) {}));
  auto stream = Stream(*package, "a");
  stream->exceptions(std::ios::goodbit);
  char one;
  stream->read(&one, 1);
  const auto max = std::numeric_limits<std::streamoff>::max();
  for (std::ios::seekdir way : {std::ios::cur, std::ios::end}) {
    stream->clear();
    stream->seekg(max, way);
    EXPECT_TRUE(stream->fail());
  }
  stream->clear();
  stream->seekg(-max - 1, std::ios::end);
  EXPECT_TRUE(stream->fail());
  stream->clear();
  stream->seekg(0);
  EXPECT_EQ(pkgtest::ReadStream(*stream), kHello);
}

}  // namespace
