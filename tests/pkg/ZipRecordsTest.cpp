// The records as this library writes and reads them, checked byte by byte.
#include <stdlib.h>
#include <time.h>

#include <string>

#include <gtest/gtest.h>

#include "pkg/zip/ZpCentralDir.h"
#include "pkg/zip/ZpExtraBlock.h"
#include "pkg/zip/ZpLocalFileEntry.h"
#include "pkg/zip/ZpRecords.h"
#include "tests/pkg/ZipTestSupport.h"
#include "tests/support/TempDir.h"

namespace pkg::zip {
namespace {

using pkgtest::RecordCodeOf;
using pkgtest::FileBytes;
using pkgtest::Le16;
using pkgtest::Le32;
using pkgtest::Le64;

// Tests build their file at the one path Path() gives. A test that loops over cases therefore
// reuses that file on each turn, and has to close or reopen it before checking the bytes.
class ZipRecordsTest : public testsupport::TempDirTest {
 protected:
  std::filesystem::path Path() const { return dir() / "a.zip"; }
};

// Spells out the whole file by hand and compares it in one go, so a moved, missing or extra byte
// anywhere fails. The time and date words are the two halves of the default stamp 0x58B16DB3, with
// the time written first.
TEST_F(ZipRecordsTest, StoredEntryIsLaidOutByteForByte) {
  pkgtest::ArchiveEntry e;
  e.name = "a";
  e.data = "hi";
  pkgtest::WriteArchive(Path(), {e}, "note");
  std::string crc = Le32(pkgtest::Crc32("hi"));
  std::string local = std::string("PK\3\4", 4) + Le16(20) + Le16(0x0800) + Le16(0) + Le16(0x6DB3) +
                      Le16(0x58B1) + crc + Le32(2) + Le32(2) + Le16(1) + Le16(0) + "a" + "hi";
  // The writer first sets version_made_by to plain 20. SetSizes then settles it, which is why
  // 0x0A14 is expected here, with 20 in its low byte.
  std::string central = std::string("PK\1\2", 4) + Le16(0x0A14) + Le16(20) + Le16(0x0800) + Le16(0) +
                        Le16(0x6DB3) + Le16(0x58B1) + crc + Le32(2) + Le32(2) + Le16(1) + Le16(0) +
                        Le16(0) + Le16(0) + Le16(0) + Le32(0) + Le32(0) + "a";
  // With a single entry at the start of the file, the local part's length is also the central
  // directory's offset: 30 + 1 + 2 = 33. The directory itself is 46 + 1 = 47 bytes.
  std::string end = std::string("PK\5\6", 4) + Le16(0) + Le16(0) + Le16(1) + Le16(1) +
                    Le32(static_cast<uint32_t>(central.size())) +
                    Le32(static_cast<uint32_t>(local.size())) + Le16(4) + "note";
  EXPECT_EQ(testsupport::ReadFile(Path()), local + central + end);
}

TEST_F(ZipRecordsTest, ReadBackGivesFieldsAndLoadedProperties) {
  std::vector<pkgtest::ArchiveEntry> entries(4);
  entries[0].name = "mimetype";
  entries[0].data = "application/x-test";
  entries[1].name = "dir/";
  entries[2].name = "dir/text.txt";
  entries[2].data = std::string(5000, 'z');
  entries[2].deflate = true;
  entries[2].type_creator = "54455854434F4445";
  // Date word 0x5A21 is 2025-01-01 (year 45 from 1980, month 1, day 1), and time word 0 is
  // midnight. It differs from the default stamp, so a mix-up between entries would show.
  entries[2].dos_stamp = 0x5A210000;
  entries[3].name = "dir/empty";
  entries[3].deflate = true;
  pkgtest::WriteArchive(Path(), entries, "comment");

  // ReadArchive also checks the layout here, so this covers more than parsing: the records must
  // agree with where the local headers and data lie.
  auto back = pkgtest::ReadArchive(Path());
  const auto& got = back->dir->GetEntries();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0]->GetName(), "mimetype");
  EXPECT_EQ(got[0]->GetUncompressedSize(), 18u);
  EXPECT_EQ(got[1]->Header().external_attributes, kZpDirectoryAttribute);
  EXPECT_TRUE(got[1]->IsDirectory());
  EXPECT_EQ(got[2]->Header().method, kZpMethodDeflated);
  EXPECT_EQ(got[2]->Header().crc32, pkgtest::Crc32(entries[2].data));
  EXPECT_EQ(got[2]->GetUncompressedSize(), 5000u);
  // 5000 equal bytes deflate to very little. The loose bound proves compression took place without
  // tying the test to one exact deflate output.
  EXPECT_LT(got[2]->GetCompressedSize(), 100u);
  // An empty entry is stored, whatever was asked.
  EXPECT_EQ(got[3]->Header().method, kZpMethodStored);
  EXPECT_EQ(got[3]->GetCompressedSize(), 0u);

  // The hex text gives the low byte first, so date 0x5A21 reads "215A", and the default date
  // 0x58B1 reads "B158" further down.
  EXPECT_EQ(pkgtest::RecordProperty(*back, "dir/text.txt", PkgPropDosDate), "215A");
  EXPECT_EQ(pkgtest::RecordProperty(*back, "dir/text.txt", PkgPropDosTime), "0000");
  EXPECT_EQ(back->props.Get("dir/text.txt", PkgPropTypeCreator), "54455854434F4445");
  // A value that came from the file must be marked as loaded. GetZipProperty reports anything else
  // as dirty, meaning changed since the archive was read.
  EXPECT_TRUE(back->props.Loaded("dir/text.txt", PkgPropTypeCreator));
  EXPECT_EQ(pkgtest::RecordProperty(*back, "mimetype", PkgPropDosDate), "B158");
  EXPECT_EQ(back->props.Get("mimetype", PkgPropTypeCreator), "");
  EXPECT_EQ(back->props.Get(kPkgRootPath, PkgPropZipComment), "comment");
  EXPECT_TRUE(back->props.Loaded(kPkgRootPath, PkgPropZipComment));
  EXPECT_EQ(back->dir->GetComment(), "comment");

  // Local headers load and sit where the records say.
  auto file = pkgtest::OpenForRecords(Path());
  for (const auto& rec : got) {
    // The load goes by the record's own offset, so equal names and CRCs show that each offset
    // leads to the right local header.
    auto local = ZpLoadLocalHeader(*file, *rec);
    EXPECT_EQ(local->GetName(), rec->GetName());
    EXPECT_EQ(local->Header().crc32, rec->Header().crc32);
  }
}

// The property is hex text, while the field holds raw bytes: 4 for "ZPIT" and 8 for the value,
// hence the length 12. With the 4 bytes of id and length the whole field takes 16.
TEST_F(ZipRecordsTest, TypeCreatorFieldIsTwelveBytesAndZeroPadded) {
  struct Case {
    const char* text;
    std::string value;
  } cases[] = {
      {"54455854434F4445", "TEXTCODE"},
      {"5445", std::string("TE\0\0\0\0\0\0", 8)},
      {"54455854434F44454142", "TEXTCODE"},  // longer text: the first 8 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    pkgtest::ArchiveEntry e;
    e.name = "f";
    e.data = "x";
    e.type_creator = c.text;
    pkgtest::WriteArchive(Path(), {e});
    auto back = pkgtest::ReadArchive(Path());
    std::string expected = Le16(0x2705) + Le16(12) + "ZPIT" + c.value;
    const auto& extra = back->dir->GetEntries()[0]->GetExtra();
    EXPECT_EQ(std::string(extra.begin(), extra.end()), expected);
    // The local header carries the same field.
    EXPECT_EQ(FileBytes(Path(), 31, 16), expected);
  }
}

TEST_F(ZipRecordsTest, RebuiltExtraBlockKeepsForeignFieldsAndRefusesOverflow) {
  std::string foreign = Le16(0x5455) + Le16(5) + "\1abcd";  // an extended-timestamp field
  // An old field with a 16-byte payload, longer than the 12 written now. A rebuild therefore has
  // to renew the length as well as the value.
  std::string old_zpit = Le16(0x2705) + Le16(16) + "ZPIT" + "OLD_OLD_" + Le32(0);
  std::string stale_zip64 = Le16(0x0001) + Le16(8) + Le64(7);
  std::string block_text = stale_zip64 + foreign + old_zpit;
  std::vector<uint8_t> block(block_text.begin(), block_text.end());

  auto as_text = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
  // Not needed: ZIP64 dropped; type and creator replaced in place.
  EXPECT_EQ(as_text(ZpRebuildExtraBlock(block, nullptr, "4142434445464748", nullptr)),
            foreign + Le16(0x2705) + Le16(12) + "ZPIT" + "ABCDEFGH");
  // No property: the type-and-creator field is left out.
  EXPECT_EQ(as_text(ZpRebuildExtraBlock(block, nullptr, "", nullptr)), foreign);
  // Needed: the ZIP64 field stays first with the new values.
  ZpZip64ExtraHeader zip64;
  zip64.Add(0x100000000ull);
  // A start value that no correct call returns, so the check for 0 below proves that the position
  // was really written.
  size_t pos = 99;
  EXPECT_EQ(as_text(ZpRebuildExtraBlock(block, &zip64, "", &pos)),
            Le16(1) + Le16(8) + Le64(0x100000000ull) + foreign);
  EXPECT_EQ(pos, 0u);
  // Needed but absent: put first.
  std::vector<uint8_t> only_foreign(foreign.begin(), foreign.end());
  EXPECT_EQ(as_text(ZpRebuildExtraBlock(only_foreign, &zip64, "", &pos)),
            Le16(1) + Le16(8) + Le64(0x100000000ull) + foreign);

  // A block near the 16-bit limit cannot take one more field.
  std::string big = Le16(0x9999) + Le16(65527) + std::string(65527, 'b');
  // 4 + 65527 gives 65531 bytes, still within the 65535 that the block's 16-bit length can
  // express. Another 16-byte field would make 65547, so the rebuild must throw and not let the
  // length wrap.
  std::vector<uint8_t> big_block(big.begin(), big.end());
  EXPECT_EQ(ZpRebuildExtraBlock(big_block, nullptr, "", nullptr).size(), 65531u);
  EXPECT_EQ(RecordCodeOf([&] { ZpRebuildExtraBlock(big_block, nullptr, "5445585443", nullptr); }),
            kErrBadArgument);
  ZpCentralDirEntry rec;
  rec.SetName("f");
  rec.SetExtra(big_block);
  pkgtest::MapProperties props;
  // The stored block alone would fit. This property makes Write add the type-and-creator field, so
  // the same limit has to hold when the record is written.
  props.SetZipProperty("f", PkgPropTypeCreator, "5445585443", false);
  auto file = pkgtest::OpenForRecords(Path(), kPkgOpenReadWriteCreate);
  EXPECT_EQ(RecordCodeOf([&] { rec.Write(*file, props); }), kErrBadArgument);
}

// Uses one record throughout, so each SetSizes call must also undo what the call before it left
// behind: markers, version numbers and the ZIP64 field.
TEST_F(ZipRecordsTest, SetSizesDecidesZip64AndVersions) {
  ZpCentralDirEntry rec;
  rec.SetName("f");
  rec.Header().method = kZpMethodDeflated;
  pkgtest::MapProperties props;
  rec.SetCompressedSize(99);
  ZpLocalFileEntry local(rec, props);
  local.Header().method = kZpMethodDeflated;

  // An uncompressed size of 0 wins over the compressed size passed in: 99 becomes 0 and the method
  // goes back to stored. The local header handed in gets the same change, so the two cannot
  // disagree.
  rec.SetSizes(0, 99, &local);
  EXPECT_EQ(rec.GetCompressedSize(), 0u);
  EXPECT_EQ(rec.Header().method, kZpMethodStored);
  EXPECT_EQ(local.Header().method, kZpMethodStored);
  EXPECT_EQ(local.Header().compressed_size, 0u);
  EXPECT_EQ(rec.Header().version_needed, kZpVersionDefault);

  // The offset alone can need ZIP64; only the values that need it are in the field.
  rec.SetLocalHeaderOffset(0x123456789ull);
  // Sizes 10 and 5 fit in 32 bits, but the offset 0x123456789 does not. The record keeps 10 in its
  // normal place, puts the marker kZpMax32 in the offset, and the ZIP64 field holds just the
  // offset's 8 bytes.
  rec.SetSizes(10, 5);
  EXPECT_EQ(rec.Header().version_made_by, kZpMadeByZip64);
  EXPECT_EQ(rec.Header().version_needed, kZpVersionZip64);
  EXPECT_EQ(rec.Header().local_header_offset, kZpMax32);
  EXPECT_EQ(rec.Header().uncompressed_size, 10u);
  std::string expected = Le16(1) + Le16(8) + Le64(0x123456789ull);
  EXPECT_EQ(std::string(rec.GetExtra().begin(), rec.GetExtra().end()), expected);

  // 0xFFFFFFFF itself goes to ZIP64.
  rec.SetLocalHeaderOffset(0);
  // 0xFFFFFFFF fits in 32 bits but is the marker that sends a reader to the ZIP64 field, so as a
  // real size it has to be moved there.
  rec.SetSizes(0xFFFFFFFFull, 0x10);
  EXPECT_EQ(rec.Header().uncompressed_size, kZpMax32);
  EXPECT_EQ(std::string(rec.GetExtra().begin(), rec.GetExtra().end()),
            Le16(1) + Le16(8) + Le64(0xFFFFFFFFull));

  // With small values again, the record must return to the default versions and hold the size
  // directly.
  rec.SetSizes(1, 1);
  EXPECT_EQ(rec.Header().version_made_by, kZpMadeByDefault);
  EXPECT_EQ(rec.Header().version_needed, kZpVersionDefault);
  EXPECT_EQ(rec.Header().uncompressed_size, 1u);

  // The name length is a 16-bit field: 65536 is refused and 65535 is the longest accepted. The
  // second call has no check of its own, as an exception there would fail the test.
  EXPECT_EQ(RecordCodeOf([&] { rec.SetName(std::string(65536, 'n')); }), kErrBadArgument);
  rec.SetName(std::string(65535, 'n'));
}

TEST_F(ZipRecordsTest, LocalEntryGetsZip64OnlyForSizesKnownWhenBuilt) {
  pkgtest::MapProperties props;
  ZpCentralDirEntry rec;
  rec.SetName("big");
  rec.Header().version_needed = kZpVersionDefault;
  // 5ull << 30 is 5 GiB, past 32 bits. The local header is built from this value, so it must be
  // set before the constructor runs.
  rec.SetUncompressedSize(5ull << 30);  // declared in advance
  ZpLocalFileEntry local(rec, props);
  EXPECT_TRUE(local.HasZip64());
  EXPECT_EQ(local.Header().version_needed, kZpVersionDefault);  // copied, stays 20
  EXPECT_EQ(local.Header().uncompressed_size, kZpMax32);
  EXPECT_EQ(local.GetExtra().size(), kZpLocalZip64FieldSize);

  ZpCentralDirEntry small;
  small.SetName("small");
  ZpLocalFileEntry plain(small, props);
  EXPECT_FALSE(plain.HasZip64());
  // The entry grows after its local header was laid out without a ZIP64 field. There is no place
  // for 5 GiB, so the update is refused even though strict is false.
  small.SetSizes(5ull << 30, 1 << 20);
  EXPECT_EQ(RecordCodeOf([&] { plain.UpdateFromCentral(false, small); }), kErrFileSizeTooBig);

  ZpCentralDirEntry root;
  root.SetName("/");
  // The constructor itself throws for this name, so the object has to be created inside the
  // lambda.
  EXPECT_EQ(RecordCodeOf([&] { ZpLocalFileEntry bad(root, props); }), kErrBadArgument);
}

// Each case declares sizes, writes the local header, then changes the record and brings the header
// up to date. Strict refuses changed sizes but lets a new CRC through. With a data descriptor
// changed sizes pass as well, since the final values follow the data.
TEST_F(ZipRecordsTest, UpdateFromCentralAndRewriteInPlace) {
  pkgtest::MapProperties props;
  struct Case {
    const char* what;
    bool zip64;
    bool strict;
    bool descriptor;
    uint64_t usize, csize;
    uint32_t crc;
    // The code RecordCodeOf returns, where -100 means that nothing was thrown. For the other codes
    // the changed column is not looked at.
    int32_t code;
    bool changed;
  } cases[] = {
      {"same", false, false, false, 100, 50, 7, -100, false},
      {"crc only, strict", false, true, false, 100, 50, 8, -100, true},
      {"sizes, not strict", false, false, false, 101, 49, 7, -100, true},
      {"sizes, strict", false, true, false, 101, 49, 7, kErrPackageAlreadyOpen, false},
      {"zip64 sizes, not strict", true, false, false, 6ull << 30, 1ull << 30, 7, -100, true},
      {"zip64 sizes, strict", true, true, false, 6ull << 30, 1ull << 30, 7, kErrPackageAlreadyOpen, false},
      {"too big without zip64", false, false, false, 1ull << 32, 50, 7, kErrFileSizeTooBig, false},
      {"descriptor", false, true, true, 101, 49, 9, -100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZpCentralDirEntry rec;
    rec.SetName("entry");
    rec.Header().crc32 = 7;
    if (c.descriptor) rec.Header().flags = kZpFlagDataDescriptor;
    rec.SetUncompressedSize(c.zip64 ? 5ull << 30 : 100);
    rec.SetCompressedSize(c.zip64 ? 1ull << 20 : 50);
    // The declared sizes decide here whether the header has a ZIP64 field. Building it after
    // SetSizes would leave nothing to update and hide the case without room, 1ull << 32.
    ZpLocalFileEntry local(rec, props);
    auto target = pkgtest::OpenForRecords(Path(), kPkgOpenReadWriteCreate);
    local.Write(*target, props);

    rec.Header().crc32 = c.crc;
    rec.SetSizes(c.usize, c.csize);
    bool changed = false;
    int32_t code = RecordCodeOf([&] { changed = local.UpdateFromCentral(c.strict, rec); });
    EXPECT_EQ(code, c.code);
    if (code != -100) continue;
    EXPECT_EQ(changed, c.changed);
    if (c.descriptor) {
      ASSERT_TRUE(local.GetDataDescriptor().has_value());
      // No entry data was written, so the end of the file is the end of the header. That is why
      // the descriptor is expected at HeaderSize().
      target->Seek(0, kPkgSeekEnd);
      local.WriteDataDescriptor(*target);
      target->Close();
      EXPECT_EQ(FileBytes(Path(), local.HeaderSize(), 16),
                std::string("PK\7\x8", 4) + Le32(c.crc) + Le32(49) + Le32(101));
      continue;
    }
    // The header starts at offset 0 and writing it moved the position, so the position is set back
    // before the header is patched. The "same" case goes through this too and must read back
    // unchanged.
    target->Seek(0, kPkgSeekBegin);
    local.RewriteSizes(*target);
    target->Close();
    auto file = pkgtest::OpenForRecords(Path());
    ZpLocalFileEntry reread;
    reread.Read(*file);
    EXPECT_EQ(reread.Header().crc32, c.crc);
    if (c.zip64) {
      EXPECT_TRUE(reread.HasZip64());
      EXPECT_EQ(reread.GetZip64UncompressedSize(), c.usize);
      // The compressed size is read from the ZIP64 field too, although 1 GiB would fit in 32 bits:
      // in a local header both sizes go there together.
      EXPECT_EQ(reread.GetZip64CompressedSize(), c.csize);
    } else {
      EXPECT_EQ(reread.Header().uncompressed_size, c.usize);
      EXPECT_EQ(reread.Header().compressed_size, c.csize);
    }
  }
}

// Checks the wide form of the descriptor: signature, CRC, then compressed and uncompressed size in
// 8 bytes each, 24 bytes in all. The compressed size 3 is also written wide, because the width
// follows the header and not the value.
TEST_F(ZipRecordsTest, ZipDescriptorHas8ByteSizesWithZip64) {
  pkgtest::MapProperties props;
  ZpCentralDirEntry rec;
  rec.SetName("e");
  rec.Header().flags = kZpFlagDataDescriptor;
  rec.SetUncompressedSize(5ull << 30);
  ZpLocalFileEntry local(rec, props);
  rec.Header().crc32 = 0xABCD;
  rec.SetSizes(5ull << 30, 3);
  // The update must come before the descriptor is written, as it carries the final CRC and sizes
  // from the record into the local entry.
  EXPECT_TRUE(local.UpdateFromCentral(false, rec));
  auto target = pkgtest::OpenForRecords(Path(), kPkgOpenReadWriteCreate);
  local.WriteDataDescriptor(*target);
  target->Close();
  EXPECT_EQ(testsupport::ReadFile(Path()),
            std::string("PK\7\x8", 4) + Le32(0xABCD) + Le64(3) + Le64(5ull << 30));
}

TEST(ZpDosStampTest, LocalTimeRoundedToEvenSeconds) {
  // With local time equal to UTC, the calendar values given to timegm come back unchanged in the
  // stamp.
  setenv("TZ", "UTC", 1);
  tzset();
  auto at = [](int y, int mo, int d, int h, int mi, int s) {
    struct tm t = {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return timegm(&t);
  };
  // Second 37 rounds up to 38, stored as 19. The time is 13 << 11 | 45 << 5 | 19 = 0x6DB3, and the
  // date 44 << 9 | 5 << 5 | 17 = 0x58B1.
  EXPECT_EQ(ZpDosDateTimeFromTime(at(2024, 5, 17, 13, 45, 37)), 0x58B16DB3u);
  EXPECT_EQ(ZpDosDateTimeFromTime(at(2024, 5, 17, 13, 45, 38)), 0x58B16DB3u);
  EXPECT_EQ(ZpDosDateTimeFromTime(at(2024, 12, 31, 23, 59, 59)), (45u << 9 | 1 << 5 | 1) << 16);  // rounds into 2025
  EXPECT_EQ(ZpDosDateTimeFromTime(at(1980, 1, 1, 0, 0, 0)), 0x00210000u);
  // 58 is already even, so this time does not round up into 1980, the first year a stamp can
  // count.
  EXPECT_EQ(ZpDosDateTimeFromTime(at(1979, 12, 31, 23, 59, 58)), 0x00150000u);
  EXPECT_EQ(ZpDosDateTimeFromTime(0), 0x00150000u);

  // In another zone the stamp is local time.
  setenv("TZ", "UTC-2", 1);
  tzset();
  // In POSIX notation UTC-2 lies two hours ahead of UTC, so 11:45:37 UTC is 13:45:37 local time
  // and gives the same stamp as before.
  EXPECT_EQ(ZpDosDateTimeFromTime(at(2024, 5, 17, 11, 45, 37)), 0x58B16DB3u);
  // TZ belongs to the whole process, so it is set back to UTC to keep the shifted zone out of
  // later code.
  setenv("TZ", "UTC", 1);
  tzset();

  uint32_t now = ZpGetDosDateTimeNow();
  // The top 7 bits hold the year counted from 1980, so 44 stands for 2024.
  EXPECT_GE(now >> 25, 44u);  // 2024 or later
  ZpCentralDirHeader central;
  ZpSetCentralDosDateTime(central, 0x58B16DB3);
  EXPECT_EQ(central.mod_date, 0x58B1);
  EXPECT_EQ(central.mod_time, 0x6DB3);
  ZpLocalFileHeader local;
  ZpSetLocalDosDateTime(local, 0x58B16DB3);
  EXPECT_EQ(local.mod_date, 0x58B1);
  EXPECT_EQ(local.mod_time, 0x6DB3);
  // The value is the bytes "PK\3\4" read as a little-endian number. The second one is the data
  // descriptor's signature, which must not pass as a local header.
  EXPECT_TRUE(ZpIsLocalFileHeaderSignature(0x04034b50));
  EXPECT_FALSE(ZpIsLocalFileHeaderSignature(0x08074b50));
}

// Follows one directory through adds and removals, checking after the changes that lookup, count,
// size and order still agree. Entries are compared as pointers where names repeat, because a name
// alone could not tell a from a2.
TEST_F(ZipRecordsTest, DirectoryLookupAndRemovalKeepOrderAndSize) {
  ZpCentralDir dir(true);
  auto make = [](const std::string& name) {
    auto e = std::make_shared<ZpCentralDirEntry>();
    e->SetName(name);
    return e;
  };
  auto a = make("a"), b = make("b"), a2 = make("a"), c = make("c");
  dir.AddEntry(a);
  dir.AddEntry(b);
  dir.AddEntry(a2);
  dir.AddEntry(c);
  EXPECT_EQ(dir.GetEntryCount(), 4u);
  // Each record takes 46 fixed bytes plus a one-letter name, with no extra block or comment: 47.
  EXPECT_EQ(dir.GetSize(), 4u * 47);
  EXPECT_EQ(dir.FindEntry("a"), a);  // the first of equal names
  EXPECT_EQ(dir.FindEntry("A"), nullptr);
  // The name has a zero byte after the "a". Lookup must compare the full length and not stop at
  // the zero as a C string would.
  EXPECT_EQ(dir.FindEntry(std::string("a\0", 2)), nullptr);

  // Removal takes the first record of that name, and the second then becomes the one found.
  EXPECT_TRUE(dir.RemoveEntry("a"));
  EXPECT_EQ(dir.FindEntry("a"), a2);
  EXPECT_FALSE(dir.RemoveEntry("zz"));
  EXPECT_EQ(dir.GetEntryCount(), 3u);
  EXPECT_EQ(dir.GetSize(), 3u * 47);
  ASSERT_EQ(dir.GetEntries().size(), 3u);
  EXPECT_EQ(dir.GetEntries()[0], b);
  EXPECT_EQ(dir.GetEntries()[1], a2);
  EXPECT_EQ(dir.GetEntries()[2], c);
  dir.AddEntry(make("d"));
  EXPECT_NE(dir.FindEntry("d"), nullptr);
  EXPECT_EQ(dir.FindEntry("c"), c);

  // A run of removals, then records added and found before the sequence is
  // asked for again.
  EXPECT_TRUE(dir.RemoveEntry("b"));
  EXPECT_TRUE(dir.RemoveEntry("a"));
  // Both records named "a" are gone by now, so a further removal finds nothing and must leave the
  // size alone.
  EXPECT_FALSE(dir.RemoveEntry("a"));
  auto e = make("e");
  dir.AddEntry(e);
  EXPECT_EQ(dir.FindEntry("e"), e);
  EXPECT_EQ(dir.FindEntry("b"), nullptr);
  EXPECT_EQ(dir.FindEntry("c"), c);
  EXPECT_EQ(dir.GetSize(), 3u * 47);
  ASSERT_EQ(dir.GetEntryCount(), 3u);
  EXPECT_EQ(dir.GetEntries()[0], c);
  EXPECT_EQ(dir.GetEntries()[1]->GetName(), "d");
  EXPECT_EQ(dir.GetEntries()[2], e);
  // Asks again after GetEntries has been called, since rebuilding the sequence must not upset the
  // lookup by name.
  EXPECT_EQ(dir.FindEntry("e"), e);
}

TEST_F(ZipRecordsTest, DirectorySizeIsWhatWasWritten) {
  // The records' stored extra blocks differ from what is written (a ZPIT
  // field is added from the property), so only the written bytes count.
  pkgtest::MapProperties props;
  ZpCentralDir dir;
  for (const char* name : {"x", "y/", "zz"}) {
    auto e = std::make_shared<ZpCentralDirEntry>();
    e->SetName(name);
    dir.AddEntry(e);
    props.SetZipProperty(name, PkgPropTypeCreator, "0102030405060708", false);
  }
  dir.RemoveEntry("y/");
  auto target = pkgtest::OpenForRecords(Path(), kPkgOpenReadWriteCreate);
  // Puts the directory at offset 6, so an offset wrongly taken as 0 would be noticed.
  target->Write("prefix", 6);
  dir.WriteEntries(*target, props);
  dir.WriteEndRecord(*target, props);
  target->Close();
  EXPECT_EQ(dir.GetOffset(), 6u);
  // Two records are left, each with 46 fixed bytes and a 16-byte ZPIT field, plus the names "x"
  // and "zz": 2 * 62 + 3 = 127. The removed "y/" must not count.
  EXPECT_EQ(dir.GetSize(), 2u * (46 + 16) + 1 + 2);
  auto back = pkgtest::ReadArchive(Path(), /*check_layout=*/false);  // no local headers
  EXPECT_EQ(back->dir->GetSize(), dir.GetSize());
  // The directory must end exactly where the end record begins: 6 + 127 = 133.
  EXPECT_EQ(back->dir->GetEndRecord().central_dir_offset + back->dir->GetSize(),
            std::filesystem::file_size(Path()) - kZpEndCentralDirSize);
}

// The comment comes last in the file, so the reader has to find the end record at varying
// distances from the end. The longest case is one byte under the 16-bit limit of 65535.
TEST_F(ZipRecordsTest, CommentIsFoundBehindTheEndRecord) {
  struct Case {
    size_t length;
  } cases[] = {{1}, {100}, {4093}, {4094}, {5000}, {65534}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string comment(c.length, 'c');
    comment[0] = 'P';  // part of a signature, but never the whole
    pkgtest::ArchiveEntry e;
    e.name = "f";
    e.data = "data";
    pkgtest::WriteArchive(Path(), {e}, comment);
    auto back = pkgtest::ReadArchive(Path());
    EXPECT_EQ(back->props.Get(kPkgRootPath, PkgPropZipComment), comment);
    EXPECT_EQ(back->dir->GetEntryCount(), 1u);
  }
  // An empty archive whose comment is shorter than a signature: the end
  // record sits at the very start of the file.
  for (std::string comment : {"ab", "abcdefgh"}) {
    // An end record with no entries: 4 signature bytes, 16 zero bytes for disks, counts, size and
    // offset, then the comment length. With "ab" the file is only 24 bytes long.
    std::string empty = std::string("PK\5\6", 4) + std::string(16, '\0') +
                        Le16(static_cast<uint16_t>(comment.size())) + comment;
    testsupport::WriteFile(Path(), empty);
    auto back = pkgtest::ReadArchive(Path());
    EXPECT_EQ(back->dir->GetEntryCount(), 0u);
    EXPECT_EQ(back->props.Get(kPkgRootPath, PkgPropZipComment), comment);
  }
}

TEST_F(ZipRecordsTest, CommentLongerThanAnEndRecordHoldsIsRefused) {
  pkgtest::MapProperties props;
  // The property store takes a text of this length without complaint, so the refusal must come
  // from WriteEndRecord, whose comment length field stops at 65535.
  props.SetZipProperty(kPkgRootPath, PkgPropZipComment, std::string(65536, 'c'), false);
  ZpCentralDir dir;
  auto target = pkgtest::OpenForRecords(Path(), kPkgOpenReadWriteCreate);
  dir.WriteEntries(*target, props);
  EXPECT_EQ(RecordCodeOf([&] { dir.WriteEndRecord(*target, props); }), kErrBadArgument);
}

}  // namespace
}  // namespace pkg::zip
