// Packages that need ZIP64 records: more than 65535 entries, and an entry
// of more than 4 GiB.
#include <string>

#include <gtest/gtest.h>

#include "pkg/IPkgStream.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "pkg/zip/ZpCentralDir.h"
#include "pkg/zip/ZpLocalFileEntry.h"
#include "tests/pkg/PackageTestSupport.h"
#include "tests/pkg/ZipTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using pkg::zip::ZipPackageFactory;
using pkgtest::CodeOf;

// Writes packages that pass the 16-bit entry count or the 32-bit sizes of plain ZIP records, then
// reads them back by other routes. Each test writes inside an inner block, so the package is
// committed and destroyed before its file is opened again. Two tests hand the file to unzip and to
// Python's zipfile as independent judges and then read it through the package API. The other one
// compares the central records with the local headers directly.
class PackageZip64Test : public pkgtest::PackageTest {};

TEST_F(PackageZip64Test, SeventyThousandEntries) {
  constexpr int kCount = 70000;
  const std::string path = Path("many.ucf");
  {
    auto package = factory().CreatePackage(path, "application/x-test", true);
    package->SetDefaultCompressionMethod(pkg::kPkgMethodStored);
    for (int i = 0; i < kCount; ++i) {
      pkgtest::WriteEntry(*package, "e/" + std::to_string(i), std::to_string(i),
                          pkg::kPkgMethodStored);
    }
    package->CommitUpdate();
  }
  std::string out;
  EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out.substr(0, 2000);
  // The 70001 entries are the 70000 written here plus "mimetype". PK\x06\x06 is the signature of
  // the ZIP64 end record, so finding it shows that the record was really written.
  EXPECT_EQ(pkgtest::RunPython("import sys, zipfile\n"
                               "z = zipfile.ZipFile(sys.argv[1])\n"
                               "assert z.testzip() is None\n"
                               "assert len(z.infolist()) == 70001, len(z.infolist())\n"
                               "data = open(sys.argv[1], 'rb').read()\n"
                               "assert data.rfind(b'PK\\x06\\x06') > 0\n",
                               path, &out),
            0)
      << out;
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  int listed = 0;
  for (auto it = package->GetEntryIterator(nullptr, ""); it->IsValid(); it->Next()) ++listed;
  EXPECT_EQ(listed, kCount + 1);
  // An index cut to 16 bits would turn 69999 into 4463, so the last entry also checks that lookup
  // reaches past 65535.
  EXPECT_EQ(pkgtest::ReadEntry(*package, "e/69999"), "69999");
}

TEST_F(PackageZip64Test, UndeclaredHugeEntryGetsItsSizesInTheLocalHeader) {
  // Without a size declared before the stream opens, the local header
  // reserves a ZIP64 field, which takes the sizes once they are known. A raw
  // stream shows it cheaply: its uncompressed size is the one the entry is
  // given.
  const std::string path = Path("undeclared.ucf");
  {
    auto package = factory().CreatePackage(path, "application/x-test", true);
    auto file = package->GetFile("big", false);
    auto stream = file->OpenStream(pkg::kPkgModeOut, true);
    stream->write("\x03\x00", 2);
    // 5 << 30 is 5368709120, above the 32-bit limit of 4294967295. The call comes after
    // OpenStream, so the size is unknown when the stream opens.
    file->SetSize(5ull << 30);
    stream->Close();
    auto small = package->GetFile("small", false);
    auto out = small->OpenStream(pkg::kPkgModeOut, false);
    out->write("tiny", 4);
    out->Close();
    package->CommitUpdate();
  }
  auto file = pkgtest::OpenForRecords(path);
  auto back = pkgtest::ReadArchive(*file);
  struct Case {
    const char* name;
    uint64_t size;
  } cases[] = {{"big", 5ull << 30}, {"small", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = back->dir->FindEntry(c.name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetUncompressedSize(), c.size);
    auto local = pkg::zip::ZpLoadLocalHeader(*file, *record);
    ASSERT_TRUE(local->HasZip64());
    // This holds for "small" too: its 4 bytes would fit the plain field, but the ZIP64 field
    // carries the sizes for both entries.
    EXPECT_EQ(local->Header().uncompressed_size, pkg::zip::kZpMax32);
    EXPECT_EQ(local->Header().compressed_size, pkg::zip::kZpMax32);
    EXPECT_EQ(local->GetZip64UncompressedSize(), c.size);
    EXPECT_EQ(local->GetZip64CompressedSize(), record->GetCompressedSize());
    EXPECT_EQ(local->Header().crc32, record->Header().crc32);
  }
  // "mimetype" keeps a bare header: its text follows the name.
  auto mimetype = pkg::zip::ZpLoadLocalHeader(*file, *back->dir->FindEntry("mimetype"));
  EXPECT_FALSE(mimetype->HasZip64());
  // 30 fixed bytes plus the 8 letters of the name make 38, which leaves no room for an extra
  // field.
  EXPECT_EQ(mimetype->HeaderSize(), 38u);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Slow: about 5 GiB go through deflate and inflate. Plain build only.
TEST_F(PackageZip64Test, SlowFiveGiBDeflatedEntry) {
  if (kSanitized) GTEST_SKIP() << "too slow under the sanitizers";
  constexpr uint64_t kSize = 5ull << 30;
  const std::string path = Path("huge.ucf");
  const std::string block(1 << 20, '\0');
  {
    auto package = factory().CreatePackage(path, "application/x-test", true);
    auto file = package->GetFile("zeros", false);
    file->SetSize(kSize);
    auto stream = file->OpenStream(pkg::kPkgModeOut, false);
    stream->exceptions(std::ios::badbit);
    // 5 GiB in blocks of 1 MiB is exactly 5120 writes, so the total meets the declared size with
    // no partial block.
    for (uint64_t done = 0; done < kSize; done += block.size()) {
      stream->write(block.data(), block.size());
    }
    stream->Close();
    package->CommitUpdate();
  }
  std::string out;
  EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out;
  EXPECT_EQ(pkgtest::RunPython("import sys, zipfile\n"
                               "i = zipfile.ZipFile(sys.argv[1]).getinfo('zeros')\n"
                               "assert i.file_size == 5 << 30, i\n",
                               path, &out),
            0)
      << out;
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  auto stream = package->GetFile("zeros", true)->OpenStream(pkg::kPkgModeIn, false);
  // Only badbit throws. The last read sets eofbit and failbit, which must stay quiet for the loop
  // to end on a zero count.
  stream->exceptions(std::ios::badbit);
  std::string chunk(1 << 20, 'x');
  uint64_t total = 0;
  bool all_zero = true;
  for (;;) {
    stream->read(chunk.data(), chunk.size());
    const auto got = static_cast<size_t>(stream->gcount());
    if (got == 0) break;
    // The search covers the whole chunk, so a hit at or beyond got is leftover filler and does not
    // count. If a first read gave 10 bytes, the 'x' at index 10 would still pass.
    all_zero = all_zero && chunk.find_first_not_of('\0', 0) >= got;
    total += got;
  }
  EXPECT_EQ(total, kSize);
  EXPECT_TRUE(all_zero);
}

}  // namespace
