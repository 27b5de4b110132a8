// Damaged and hostile archives: each fault raises its code, and nothing
// crashes, reads out of bounds or reserves without bound.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pkg/zip/ZpCentralDir.h"
#include "pkg/zip/ZpLocalFileEntry.h"
#include "tests/pkg/ZipTestSupport.h"
#include "tests/support/TempDir.h"

namespace pkg::zip {
namespace {

using pkgtest::RecordCodeOf;
using pkgtest::Le16;
using pkgtest::Le32;
using pkgtest::Le64;
using pkgtest::PatchFile;

// Opens the archive the way a package does, local headers included.
void OpenAll(IPkgFSFile& file) {
  auto back = pkgtest::ReadArchive(file);
  for (const auto& rec : back->dir->GetEntries()) ZpLoadLocalHeader(file, *rec);
}

int32_t OpenCode(const std::filesystem::path& path) {
  auto file = pkgtest::OpenForRecords(path);
  return RecordCodeOf([&] { OpenAll(*file); });
}

class ZipHostileTest : public testsupport::TempDirTest {
 protected:
  std::filesystem::path Small() {
    std::vector<pkgtest::ArchiveEntry> entries(3);
    entries[0].name = "mimetype";
    entries[0].data = "application/x-test";
    entries[1].name = "doc.xml";
    entries[1].data = std::string(3000, 'd');
    entries[1].deflate = true;
    entries[1].type_creator = "54455854434F4445";
    entries[2].name = "dir/";
    auto path = dir() / "small.zip";
    small_ = pkgtest::WriteArchive(path, entries, "comment!");
    return path;
  }

  // An archive whose central directory lies past 4 GiB, so it has ZIP64
  // end records (the gap is a sparse hole).
  std::filesystem::path Zip64() {
    std::vector<pkgtest::ArchiveEntry> entries(2);
    entries[0].name = "a";
    entries[0].data = "aa";
    entries[1].name = "b";
    entries[1].data = "bb";
    entries[1].gap_before = 1ull << 32;
    auto path = dir() / "zip64.zip";
    zip64_ = pkgtest::WriteArchive(path, entries);
    return path;
  }

  pkgtest::ArchiveResult small_;
  pkgtest::ArchiveResult zip64_;
};

TEST_F(ZipHostileTest, EachFaultRaisesItsCode) {
  struct Case {
    const char* what;
    bool zip64;
    // Patches the archive; gets the layout of the archive.
    void (*patch)(const std::filesystem::path&, const pkgtest::ArchiveResult&);
    int32_t code;
  } cases[] = {
      {"intact", false, [](auto&, auto&) {}, -100},
      {"intact zip64", true, [](auto&, auto&) {}, -100},
      {"end record signature gone", false,
       [](auto& p, auto& r) { PatchFile(p, r.end_offset, "XK"); }, kErrEcdNotFound},
      {"first central signature", false,
       [](auto& p, auto& r) { PatchFile(p, r.central_offset, "X"); }, kErrBadCdhSignature},
      {"directory offset past the end", false,
       [](auto& p, auto& r) { PatchFile(p, r.end_offset + 16, Le32(0x7FFFFFF0)); }, kErrCdhShortRead},
      {"more entries than the directory", false,
       [](auto& p, auto& r) { PatchFile(p, r.end_offset + 8, Le16(1000) + Le16(1000)); },
       kErrTooManyCdEntries},
      {"more entries than the file", false,
       [](auto& p, auto& r) {
         PatchFile(p, r.end_offset + 8, Le16(1000) + Le16(1000) + Le32(0x7FFFFFFF));
       },
       kErrTooManyCdEntries},
      {"name length past the directory", false,
       [](auto& p, auto& r) { PatchFile(p, r.central_offset + 28, Le16(0xFFFF)); }, kErrFileNameRead},
      {"extra length past the file", false,
       [](auto& p, auto& r) {
         // The last record: its extra block cannot be read whole.
         PatchFile(p, r.central_offset + 46 + 8 + 46 + 7 + 16 + 30, Le16(0xFFFF));
       },
       kErrExtraFieldRead},
      {"comment length past the file", false,
       [](auto& p, auto& r) { PatchFile(p, r.central_offset + 46 + 8 + 46 + 7 + 16 + 32, Le16(0xFFFF)); },
       kErrCommentRead},
      {"entry named /", false,
       [](auto& p, auto& r) {
         PatchFile(p, r.central_offset + 123 + 28, Le16(1));
         PatchFile(p, r.central_offset + 123 + 46, "/");
       },
       -1},
      {"local signature", false, [](auto& p, auto& r) { PatchFile(p, r.local_offsets[1], "X"); },
       kErrBadLfhSignature},
      {"local offset past the end", false,
       [](auto& p, auto& r) { PatchFile(p, r.central_offset + 42, Le32(0x7FFFFFF0)); }, kErrCdhShortRead},
      {"compressed size past the end", false,
       [](auto& p, auto& r) { PatchFile(p, r.central_offset + 20, Le32(0x7FFFFFF0)); }, kErrCdhShortRead},
      {"compressed size of 2^63 from ZIP64", false,
       [](auto& p, auto& r) {
         // The record's ZPIT field becomes a ZIP64 field with a huge size.
         PatchFile(p, r.central_offset + 20, Le32(0xFFFFFFFF));
         PatchFile(p, r.central_offset + 46 + 8 + 46 + 7, Le16(1) + Le16(8) + Le64(1ull << 63) + Le32(0));
       },
       -2},
      {"zip64 locator signature", true,
       [](auto& p, auto& r) { PatchFile(p, r.end_offset - 20, "X"); }, kErrBadZip64LocatorSignature},
      {"zip64 locator points past the end", true,
       [](auto& p, auto& r) { PatchFile(p, r.end_offset - 12, Le64(1ull << 62)); }, kErrZip64EcdRead},
      {"zip64 locator points at 2^64-1", true,
       [](auto& p, auto& r) { PatchFile(p, r.end_offset - 12, Le64(~0ull)); }, kErrZip64EcdRead},
      {"zip64 end record signature", true,
       [](auto& p, auto& r) { PatchFile(p, r.end_offset - 76, "X"); }, kErrBadZip64EcdSignature},
      {"zip64 count of 2^60", true,
       [](auto& p, auto& r) { PatchFile(p, r.end_offset - 76 + 32, Le64(1ull << 60)); },
       kErrTooManyCdEntries},
      {"zip64 count beyond the file", true,
       [](auto& p, auto& r) {
         PatchFile(p, r.end_offset - 76 + 32, Le64(1ull << 40));
         PatchFile(p, r.end_offset - 76 + 40, Le64(1ull << 50));
       },
       kErrTooManyCdEntries},
      {"zip64 directory offset of 2^63", true,
       [](auto& p, auto& r) { PatchFile(p, r.end_offset - 76 + 48, Le64(1ull << 63)); }, kErrCdhShortRead},
      {"comment cut short", false,
       [](auto& p, auto& r) { PatchFile(p, r.end_offset + 20, Le16(200)); }, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto path = c.zip64 ? Zip64() : Small();
    c.patch(path, c.zip64 ? zip64_ : small_);
    int32_t code = OpenCode(path);
    if (c.code == -1) {
      EXPECT_EQ(code, kErrBadArgument);
    } else if (c.code == -2) {
      EXPECT_EQ(code, kErrCdhShortRead);
    } else if (c.code == -3) {
      // The end record is no longer where the search starts; the comment it
      // claims runs past the file.
      EXPECT_EQ(code, kErrCommentRead);
    } else {
      EXPECT_EQ(code, c.code);
    }
  }
}

TEST_F(ZipHostileTest, FileThatCannotSeek) {
  auto path = Small();
  pkgtest::NoSeekFile file(pkgtest::OpenForRecords(path));
  pkgtest::MapProperties props;
  ZpCentralDir dir;
  EXPECT_EQ(RecordCodeOf([&] { dir.ReadEndRecord(file, props); }), kErrEcdRead);

  // With a ZIP64 end record to read, the locator cannot be reached either.
  auto zpath = Zip64();
  auto seekable = pkgtest::OpenForRecords(zpath);
  ZpCentralDir zdir;
  zdir.ReadEndRecord(*seekable, props);
  pkgtest::NoSeekFile zfile(seekable);
  EXPECT_EQ(RecordCodeOf([&] { zdir.ReadZip64EndRecord(zfile); }), kErrZip64LocatorRead);
}

TEST_F(ZipHostileTest, ShortFiles) {
  // Shorter than an end record: the first seek fails in the file layer.
  for (std::string bytes : {std::string(), std::string("PK\5\6"), std::string(21, '\0')}) {
    testsupport::WriteFile(dir() / "s.zip", bytes);
    EXPECT_EQ(OpenCode(dir() / "s.zip"), kErrRuntime) << bytes.size();
  }
  testsupport::WriteFile(dir() / "s.zip", std::string(5000, 'x'));
  EXPECT_EQ(OpenCode(dir() / "s.zip"), kErrEcdNotFound);
}

TEST_F(ZipHostileTest, EveryTruncationFailsCleanly) {
  // A small archive with ZIP64 end records, from Python with its limits lowered.
  auto zip64 = dir() / "py64.zip";
  std::string out;
  ASSERT_EQ(testsupport::RunCommand(
                "python3 -c 'import sys, zipfile; zipfile.ZIP_FILECOUNT_LIMIT = 1; "
                "z = zipfile.ZipFile(sys.argv[1], \"w\"); z.writestr(\"a\", \"aa\"); "
                "z.writestr(\"b\", \"bb\"); z.close()' " + pkgtest::Quote(zip64),
                &out),
            0)
      << out;
  // Its end record gives the real count; make the reader go to the ZIP64 records.
  uint64_t end = std::filesystem::file_size(zip64) - kZpEndCentralDirSize;
  PatchFile(zip64, end + 8, Le16(0xFFFF) + Le16(0xFFFF));
  ASSERT_EQ(OpenCode(zip64), -100);
  ASSERT_EQ(pkgtest::ReadArchive(zip64)->dir->GetZip64EndRecord().total_entries, 2u);

  for (const auto& path : {Small(), zip64}) {
    uint64_t size = std::filesystem::file_size(path);
    for (uint64_t cut = size; cut-- > 0;) {
      SCOPED_TRACE(cut);
      std::filesystem::resize_file(path, cut);
      int32_t code = OpenCode(path);
      // An end record at the very end is taken without reading its comment,
      // so a file cut right after it still opens.
      if (path != zip64 && cut == small_.end_offset + kZpEndCentralDirSize) {
        EXPECT_EQ(code, -100);
        continue;
      }
      EXPECT_NE(code, -100);
      EXPECT_GE(code, 0);
      EXPECT_LE(code, kErrRuntime);
    }
  }
}

TEST_F(ZipHostileTest, EverySingleByteChangeFailsCleanly) {
  auto path = Small();
  std::string original = testsupport::ReadFile(path);
  for (size_t at = 0; at < original.size(); ++at) {
    for (char value : {'\0', '\xFF'}) {
      std::string bytes = original;
      if (bytes[at] == value) continue;
      bytes[at] = value;
      testsupport::WriteFile(path, bytes);
      auto file = pkgtest::OpenForRecords(path);
      try {
        OpenAll(*file);
      } catch (const PackageException& e) {
        EXPECT_LE(static_cast<uint32_t>(e.GetErrorCode()), static_cast<uint32_t>(kErrRuntime)) << at;
      }
    }
  }
}

}  // namespace
}  // namespace pkg::zip
