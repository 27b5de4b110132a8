// The records against the world: archives written here pass outside tools,
// and archives written by outside tools read back with every field right.
#include <stdlib.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pkg/PkgHexStrings.h"
#include "pkg/zip/ZpCentralDir.h"
#include "pkg/zip/ZpLocalFileEntry.h"
#include "tests/pkg/ZipTestSupport.h"
#include "tests/support/TempDir.h"

namespace pkg::zip {
namespace {

using pkgtest::Quote;
using testsupport::RunCommand;

// One line per entry: name, crc, compressed size, size, header offset,
// method, external attributes, DOS date word, DOS time word; then the comment.
constexpr const char* kPythonDump = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        y, mo, d, h, mi, s = i.date_time
        date = ((y - 1980) << 9) | (mo << 5) | d
        time = (h << 11) | (mi << 5) | (s // 2)
        print(i.filename.encode('utf-8').hex(), i.CRC, i.compress_size, i.file_size,
              i.header_offset, i.compress_type, i.external_attr, date, time)
    print('comment', z.comment.hex())
)PY";

// Two independent readers list the same archive in the same text form, so one string comparison
// covers each listed field. The helpers that return text use EXPECT, since gtest allows ASSERT
// only in functions returning void; after a failed command they still return whatever came out.
class ZipWorldTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    testsupport::WriteFile(dir() / "dump.py", kPythonDump);
  }

  std::string PythonDump(const std::filesystem::path& zip) {
    std::string out;
    EXPECT_EQ(RunCommand("python3 " + Quote(dir() / "dump.py") + " " + Quote(zip), &out), 0) << out;
    return out;
  }

  // The same listing from our reader.
  std::string OurDump(const std::filesystem::path& zip) {
    auto back = pkgtest::ReadArchive(zip);
    std::ostringstream out;
    const IPkgHexStrings& hex = *BasePkgHexStrings::GetInstance();
    auto lower_hex = [&](const std::string& bytes) {
      std::string text = hex.BytesToHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      // Python's bytes.hex() prints lower-case digits, and the two listings are compared as plain
      // text.
      for (char& c : text) c = static_cast<char>(tolower(c));
      return text;
    };
    for (const auto& e : back->dir->GetEntries()) {
      const auto& h = e->Header();
      // The order and the single spaces must follow the print call in kPythonDump exactly. Sizes
      // and offset come from the entry's getters, not from Header(), because in a ZIP64 record the
      // 32-bit field can hold 0xFFFFFFFF while zipfile reports the true value; for an offset of
      // 4.5 GiB the raw field would print 4294967295 and the lines would differ.
      out << lower_hex(e->GetName()) << " " << h.crc32 << " " << e->GetCompressedSize() << " "
          << e->GetUncompressedSize() << " " << e->GetLocalHeaderOffset() << " " << h.method << " "
          << h.external_attributes << " " << h.mod_date << " " << h.mod_time << "\n";
      EXPECT_EQ(pkgtest::RecordProperty(*back, e->GetName(), PkgPropDosDate),
                hex.UInt16ToHex(h.mod_date));
      EXPECT_EQ(pkgtest::RecordProperty(*back, e->GetName(), PkgPropDosTime),
                hex.UInt16ToHex(h.mod_time));
    }
    // Hex keeps a line break, or a byte that is not UTF-8, from upsetting the one-line form. The
    // comment belongs to the package root, not to an entry.
    out << "comment " << lower_hex(back->props.Get(kPkgRootPath, PkgPropZipComment)) << "\n";
    return out.str();
  }

  // Every local header loads, and says what its record says.
  void CheckLocalHeaders(const std::filesystem::path& zip) {
    auto back = pkgtest::ReadArchive(zip);
    auto file = pkgtest::OpenForRecords(zip);
    for (const auto& rec : back->dir->GetEntries()) {
      SCOPED_TRACE(rec->GetName());
      auto local = ZpLoadLocalHeader(*file, *rec);
      EXPECT_EQ(local->GetName(), rec->GetName());
      // Only name and method are compared. With a data descriptor the local CRC and sizes may be
      // zero, and with ZIP64 the two headers may carry different extra fields, so equality there
      // would fail on sound archives.
      EXPECT_EQ(local->Header().method, rec->Header().method);
    }
  }

  // Each tool reads the archive in its own way, and an exit status of 0 is the verdict. testzip()
  // returns the name of the first bad entry or None, so the Python line exits with 1 for a damaged
  // entry and with 0 otherwise.
  void ExpectToolsAccept(const std::filesystem::path& zip) {
    std::string out;
    EXPECT_EQ(RunCommand("unzip -tq " + Quote(zip), &out), 0) << out;
    EXPECT_EQ(RunCommand("zipinfo -v " + Quote(zip) + " >/dev/null", &out), 0) << out;
    EXPECT_EQ(RunCommand("python3 -c 'import sys, zipfile; "
                         "sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' " +
                             Quote(zip),
                         &out),
              0)
        << out;
    if (pkgtest::HaveTool("7zz")) {
      EXPECT_EQ(RunCommand("7zz t " + Quote(zip) + " >/dev/null", &out), 0) << out;
    }
  }
};

// One archive for many cases: stored and deflated data, a folder, an empty file that still asks
// for deflate, sizes that follow the data in a descriptor, and a name outside ASCII.
std::vector<pkgtest::ArchiveEntry> MixedEntries() {
  std::vector<pkgtest::ArchiveEntry> entries(7);
  entries[0].name = "mimetype";
  entries[0].data = "application/x-test";
  entries[1].name = "META-INF/";
  entries[2].name = "META-INF/text.xml";
  entries[2].data = std::string(20000, 'q') + "end";
  entries[2].deflate = true;
  entries[3].name = "mac/file";
  entries[3].data = "typed";
  entries[3].type_creator = "54455854434F4445";
  entries[4].name = "empty";
  entries[4].deflate = true;
  entries[5].name = "streamed.bin";
  entries[5].data = std::string(3000, 's');
  entries[5].deflate = true;
  entries[5].descriptor = true;
  entries[6].name = "\xC3\xA9t\xC3\xA9.txt";
  entries[6].data = "utf-8 name";
  entries[6].dos_stamp = 0x5A217BBF;
  return entries;
}

TEST_F(ZipWorldTest, OurArchivesPassTheToolsAndReadBackAlike) {
  auto zip = dir() / "ours.zip";
  pkgtest::WriteArchive(zip, MixedEntries(), "an archive comment");
  ExpectToolsAccept(zip);
  EXPECT_EQ(OurDump(zip), PythonDump(zip));
  CheckLocalHeaders(zip);

  std::string out;
  // The status is not checked again, since ExpectToolsAccept has already run the same command;
  // only the text is wanted here.
  RunCommand("zipinfo -v " + Quote(zip), &out);
  EXPECT_NE(out.find("0x2705"), std::string::npos) << out;
}

TEST_F(ZipWorldTest, ArchivesOfZipAndPythonReadBack) {
  auto src = dir() / "src";
  testsupport::WriteFile(src / "a.txt", std::string(10000, 'a'));
  testsupport::WriteFile(src / "sub" / "b.bin", "bbb");
  testsupport::WriteFile(src / "empty", "");
  std::string out;
  // zip runs inside src so that the stored names are relative, such as sub/b.bin. The second
  // archive gets its one entry from standard input, whose length zip cannot know beforehand.
  ASSERT_EQ(RunCommand("cd " + Quote(src) + " && zip -qr " + Quote(dir() / "zip.zip") + " . && " +
                           "echo streamed | zip -q " + Quote(dir() / "stream.zip") + " -",
                       &out),
            0)
      << out;
  // Python: ZIP64 forced, data descriptors (an unseekable target), UTF-8
  // names, a comment of 100 bytes.
  testsupport::WriteFile(dir() / "make.py", R"PY(
import io, sys, zipfile
d = sys.argv[1]
with zipfile.ZipFile(d + '/force64.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('mimetype', 'application/x-test', compress_type=zipfile.ZIP_STORED)
    with z.open('big.txt', 'w', force_zip64=True) as f:
        f.write(b'x' * 70000)
    z.writestr('d/', '')
class Unseekable(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, b): return self.f.write(b)
with open(d + '/desc.zip', 'wb') as raw:
    with zipfile.ZipFile(Unseekable(raw), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('one.txt', 'one' * 1000)
        z.writestr('\u00fcber/zwei.txt', 'zwei')
        z.comment = b'C' * 100
)PY");
  ASSERT_EQ(RunCommand("python3 " + Quote(dir() / "make.py") + " " + Quote(dir()), &out), 0) << out;

  for (const char* name : {"zip.zip", "stream.zip", "force64.zip", "desc.zip"}) {
    SCOPED_TRACE(name);
    std::string ours = OurDump(dir() / name);
    EXPECT_EQ(ours, PythonDump(dir() / name));
    // Two empty listings would be equal as well. The comment line is always there, so more than
    // one line means at least one entry: stream.zip, with a single entry, gives 2.
    EXPECT_GT(std::count(ours.begin(), ours.end(), '\n'), 1);
    CheckLocalHeaders(dir() / name);
  }
  auto back = pkgtest::ReadArchive(dir() / "desc.zip");
  // With 100 bytes of comment the 22-byte end record starts 122 bytes before the end of the file,
  // so a reader has to search back for it.
  EXPECT_EQ(back->props.Get(kPkgRootPath, PkgPropZipComment), std::string(100, 'C'));

  // Python's forced ZIP64 shows in the local header.
  auto forced = pkgtest::ReadArchive(dir() / "force64.zip");
  auto file = pkgtest::OpenForRecords(dir() / "force64.zip");
  auto big = forced->dir->FindEntry("big.txt");
  ASSERT_NE(big, nullptr);
  // At 70000 bytes the sizes fit 32 bits easily; the field is there because force_zip64 makes
  // zipfile reserve it before it knows how much will be written.
  auto local = ZpLoadLocalHeader(*file, *big);
  EXPECT_TRUE(local->HasZip64());
}

TEST_F(ZipWorldTest, DataDescriptorWithoutItsSignature) {
  std::vector<pkgtest::ArchiveEntry> entries(2);
  entries[0].name = "first";
  entries[0].data = "stored";
  entries[1].name = "last";
  entries[1].data = std::string(2000, 'l');
  entries[1].deflate = true;
  entries[1].descriptor = true;
  auto zip = dir() / "nosig.zip";
  auto where = pkgtest::WriteArchive(zip, entries);
  // Drop the signature of the descriptor that ends the data, and move the
  // directory's offset with it.
  std::string bytes = testsupport::ReadFile(zip);
  // The last entry's descriptor is its signature, CRC and two 32-bit sizes, 4 + 4 + 4 + 4 = 16
  // bytes, and the directory follows directly. Only the last entry has one, so no local header
  // offset changes when bytes are cut here.
  size_t sig = static_cast<size_t>(where.central_offset) - 16;
  ASSERT_EQ(bytes.substr(sig, 4), std::string("PK\7\x8", 4));
  bytes.erase(sig, 4);
  testsupport::WriteFile(zip, bytes);
  // The end record now starts 4 bytes earlier, and its field for the directory's offset lies 16
  // bytes into it. With a directory once at 200, sig is 184 and the new value 196. The patch has
  // to come after the shortened file is written, as it counts in the new positions.
  pkgtest::PatchFile(zip, where.end_offset - 4 + 16, pkgtest::Le32(static_cast<uint32_t>(where.central_offset - 4)));

  ExpectToolsAccept(zip);
  EXPECT_EQ(OurDump(zip), PythonDump(zip));
  CheckLocalHeaders(zip);
}

// A 16-bit count of 0xFFFF means that the real number is in the ZIP64 record, so 65535 entries
// cannot be stated directly and already need ZIP64; 65534 is the largest count that does not.
TEST_F(ZipWorldTest, EntryCountsAroundTheZip64Threshold) {
  struct Case {
    size_t count;
    bool zip64;
  } cases[] = {{65534, false}, {65535, true}, {65536, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<pkgtest::ArchiveEntry> entries(c.count);
    for (size_t i = 0; i < c.count; ++i) {
      entries[i].name = "e" + std::to_string(i);
      entries[i].data = std::to_string(i % 7);
    }
    auto zip = dir() / ("n" + std::to_string(c.count) + ".zip");
    auto where = pkgtest::WriteArchive(zip, entries);

    auto back = pkgtest::ReadArchive(zip);
    EXPECT_EQ(back->dir->GetEntryCount(), c.count);
    EXPECT_EQ(back->dir->GetEntries().back()->GetName(), "e" + std::to_string(c.count - 1));
    const ZpEndCentralDir& end = back->dir->GetEndRecord();
    EXPECT_EQ(end.total_entries, c.zip64 ? 0xFFFF : c.count);
    EXPECT_EQ(end.entries_on_disk, end.total_entries);
    uint64_t cd_end = where.central_offset + back->dir->GetSize();
    if (c.zip64) {
      const ZpZip64EndCentralDir& rec = back->dir->GetZip64EndRecord();
      const ZpZip64EndCentralDirLocator& loc = back->dir->GetZip64Locator();
      EXPECT_EQ(rec.total_entries, c.count);
      EXPECT_EQ(rec.version_made_by, 0x0A2D);  // host 10 (NTFS), version 4.5
      EXPECT_EQ(rec.version_needed, 0);
      // The record states its size without the signature and the size field itself: 56 - 4 - 8 =
      // 44.
      EXPECT_EQ(rec.record_size, 44u);
      EXPECT_EQ(loc.total_disks, 1u);
      // The ZIP64 record follows the directory and sits right before the locator.
      EXPECT_EQ(loc.zip64_offset, cd_end);
      // 56 bytes of ZIP64 record and 20 of locator fill the space between directory and end record
      // exactly.
      EXPECT_EQ(loc.zip64_offset + 56 + 20, where.end_offset);
    } else {
      EXPECT_EQ(cd_end, where.end_offset);
    }
    if (!c.zip64) continue;  // the tools' view of small archives is checked above
    std::string out;
    EXPECT_EQ(RunCommand("unzip -tq " + Quote(zip), &out), 0) << out;
    // unzip has tested the data; Python must see every entry.
    EXPECT_EQ(RunCommand("python3 -c 'import sys, zipfile; "
                         "sys.exit(len(zipfile.ZipFile(sys.argv[1]).infolist()) != int(sys.argv[2]))' " +
                             Quote(zip) + " " + std::to_string(c.count),
                         &out),
              0)
        << out;
    if (pkgtest::HaveTool("7zz")) {
      EXPECT_EQ(RunCommand("7zz t " + Quote(zip) + " >/dev/null", &out), 0) << out;
    }
  }
}

TEST_F(ZipWorldTest, OffsetsPastFourGigabytes) {
  std::vector<pkgtest::ArchiveEntry> entries(2);
  entries[0].name = "first";
  entries[0].data = "near";
  entries[1].name = "far";
  entries[1].data = std::string(1000, 'f');
  entries[1].deflate = true;
  entries[1].gap_before = 9ull << 29;  // 4.5 GiB of hole
  auto zip = dir() / "far.zip";
  auto where = pkgtest::WriteArchive(zip, entries);
  // The checks below mean something only if the second header lies beyond 32 bits: 9 << 29 is
  // 4831838208, the limit 4294967295.
  ASSERT_GT(where.local_offsets[1], 0xFFFFFFFFull);

  auto back = pkgtest::ReadArchive(zip);
  auto far = back->dir->FindEntry("far");
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(far->GetLocalHeaderOffset(), where.local_offsets[1]);
  EXPECT_EQ(far->Header().local_header_offset, 0xFFFFFFFFu);
  EXPECT_EQ(far->Header().version_needed, 45);
  // Only the offset travels in the ZIP64 field; the sizes are small.
  EXPECT_EQ(far->GetExtra().size(), 12u);
  EXPECT_EQ(far->GetUncompressedSize(), 1000u);
  EXPECT_EQ(back->dir->GetEndRecord().central_dir_offset, 0xFFFFFFFFu);
  EXPECT_EQ(back->dir->GetOffset(), where.central_offset);
  ExpectToolsAccept(zip);
  EXPECT_EQ(OurDump(zip), PythonDump(zip));
  CheckLocalHeaders(zip);
}

TEST_F(ZipWorldTest, EntryDeclaredLargerThanFourGigabytes) {
  std::vector<pkgtest::ArchiveEntry> entries(2);
  entries[0].name = "huge";
  entries[0].hole_size = 5ull << 30;
  entries[1].name = "after";
  entries[1].data = "tail";
  auto zip = dir() / "huge.zip";
  pkgtest::WriteArchive(zip, entries);

  auto back = pkgtest::ReadArchive(zip);
  auto huge = back->dir->FindEntry("huge");
  EXPECT_EQ(huge->GetUncompressedSize(), 5ull << 30);
  EXPECT_EQ(huge->GetCompressedSize(), 5ull << 30);
  EXPECT_EQ(huge->Header().version_made_by, 0x0A2D);
  // 4 bytes of field header and two 8-byte sizes; this entry's header is at offset 0, which fits
  // its 32-bit field.
  EXPECT_EQ(huge->GetExtra().size(), 20u);  // sizes, no offset
  auto file = pkgtest::OpenForRecords(zip);
  auto local = ZpLoadLocalHeader(*file, *huge);
  EXPECT_TRUE(local->HasZip64());
  EXPECT_EQ(local->Header().version_needed, 20);  // as packages have always been written
  EXPECT_EQ(local->GetExtra().size(), kZpLocalZip64FieldSize);
  EXPECT_EQ(local->Header().uncompressed_size, 0xFFFFFFFFu);
  EXPECT_EQ(local->GetZip64UncompressedSize(), 5ull << 30);
  // The first entry fills everything before this one: 30 bytes of fixed header, 4 for the name
  // huge, 20 for the ZIP64 field, then 5 GiB of data, 5368709174 in all.
  EXPECT_EQ(back->dir->FindEntry("after")->GetLocalHeaderOffset(), (5ull << 30) + 30 + 4 + 20);

  // Both listings work from the directory, so the 5 GiB of data need not be read for them.
  EXPECT_EQ(OurDump(zip), PythonDump(zip));
  std::string out;
  EXPECT_EQ(RunCommand("zipinfo -v " + Quote(zip) + " >/dev/null", &out), 0) << out;
  // Verifying the data means reading 5 GiB; only on request.
  if (getenv("ZEB_SLOW_TESTS") != nullptr) ExpectToolsAccept(zip);
}

}  // namespace
}  // namespace pkg::zip
