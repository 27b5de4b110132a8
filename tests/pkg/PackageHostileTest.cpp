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

}  // namespace
