/*
 * Builds ZIP archives out of the library's own record classes and reads them back, with small
 * tools to inspect or patch the raw bytes. WriteArchive puts each entry's settings into a
 * MapProperties store and a central record, derives the local header from these, and writes the
 * directory last. ReadArchive goes the other way and fills a ReadBack with the directory and the
 * properties found. Both open files through one shared file system object. Checksums are computed
 * here directly with zlib, so tests can compare the records with an independent value.
 */
#include "tests/pkg/ZipTestSupport.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <stdexcept>

#include "pkg/PkgHexStrings.h"
#include "pkg/zip/ZpFileIO.h"
#include "pkg/zip/ZpLocalFileEntry.h"
#include "tests/support/TempDir.h"

namespace pkgtest {

using pkg::zip::ZpCentralDir;
using pkg::zip::ZpCentralDirEntry;
using pkg::zip::ZpLocalFileEntry;

namespace {

bool ZipLevelKey(uint32_t key) {
  return key == pkg::PkgPropDosDate || key == pkg::PkgPropDosTime ||
         key == pkg::PkgPropTypeCreator || key == pkg::PkgPropZipComment;
}

// Throws for a key outside the four zip-level ones, and for the root path with any key but the
// comment. A test thus fails early if the library asks for a property under the wrong name.
void CheckKey(const std::string& path, uint32_t key) {
  if (!ZipLevelKey(key)) pkg::ThrowPackageError(pkg::kErrBadArgument);
  if (key != pkg::PkgPropZipComment && path == pkg::kPkgRootPath) {
    pkg::ThrowPackageError(pkg::kErrBadArgument);
  }
}

// Created on first use and kept until the process ends, so the files it opens can go on referring
// to it.
pkg::BasePkgFileSystem& TestFileSystem() {
  static pkg::BasePkgFileSystem fs(1, 1, "");
  return fs;
}

}  // namespace

// When no value is stored, the result is empty and *dirty is left as it was, so a caller must set
// it beforehand. For a stored value, dirty means it was set by a caller and not loaded from an
// archive.
std::string MapProperties::GetZipProperty(const std::string& path, uint32_t key, bool* dirty) {
  CheckKey(path, key);
  auto p = store_.find(path);
  if (p == store_.end()) return "";
  auto k = p->second.find(key);
  if (k == p->second.end()) return "";
  if (dirty != nullptr) *dirty = !k->second.loaded;
  return k->second.text;
}

// Replaces the text and the loaded mark together: setting a loaded property again with loading
// false makes it dirty.
void MapProperties::SetZipProperty(const std::string& path, uint32_t key, const std::string& text,
                                   bool loading) {
  CheckKey(path, key);
  store_[path][key] = Value{text, loading};
}

// Unlike GetZipProperty this does no key check, so a test may ask for any path and key and gets
// empty text when nothing is there.
std::string MapProperties::Get(const std::string& path, uint32_t key) const {
  auto p = store_.find(path);
  if (p == store_.end()) return "";
  auto k = p->second.find(key);
  return k == p->second.end() ? "" : k->second.text;
}

bool MapProperties::Loaded(const std::string& path, uint32_t key) const {
  auto p = store_.find(path);
  if (p == store_.end()) return false;
  auto k = p->second.find(key);
  return k != p->second.end() && k->second.loaded;
}

std::shared_ptr<pkg::IPkgFSFile> OpenForRecords(const std::filesystem::path& path, uint32_t mode) {
  auto& fs = TestFileSystem();
  return fs.OpenFile(fs.MakeFileName(path.string()), mode);
}

// The order matters for each entry: declare sizes, build the local header, settle the sizes, write
// header and data. The directory needs the finished records and follows after the loop.
ArchiveResult WriteArchive(const std::filesystem::path& path, const std::vector<ArchiveEntry>& entries,
                           const std::string& comment) {
  ArchiveResult result;
  auto file = OpenForRecords(path, pkg::kPkgOpenReadWriteCreate);
  MapProperties props;
  const pkg::IPkgHexStrings& hex = *pkg::BasePkgHexStrings::GetInstance();
  if (!comment.empty()) props.SetZipProperty(pkg::kPkgRootPath, pkg::PkgPropZipComment, comment, false);
  ZpCentralDir dir(true);
  for (const ArchiveEntry& e : entries) {
    // Seeking past the end writes nothing. The gap becomes part of the file when the local header
    // is written behind it.
    if (e.gap_before != 0) file->Seek(static_cast<int64_t>(e.gap_before), pkg::kPkgSeekCurrent);
    auto rec = std::make_shared<ZpCentralDirEntry>();
    auto& h = rec->Header();
    h.version_made_by = h.version_needed = pkg::zip::kZpVersionDefault;
    h.method = e.deflate ? pkg::zip::kZpMethodDeflated : pkg::zip::kZpMethodStored;
    h.flags = pkg::zip::kZpFlagUtf8 | (e.deflate ? pkg::zip::kZpFlagNewDeflated : 0) |
              (e.descriptor ? pkg::zip::kZpFlagDataDescriptor : 0);
    rec->SetName(e.name);
    if (rec->IsDirectory()) h.external_attributes = pkg::zip::kZpDirectoryAttribute;
    std::string stored = e.deflate ? RawDeflate(e.data) : e.data;
    // A hole entry stands for that many stored zeros, so both sizes equal the hole and the CRC is
    // worked out without holding the data in memory.
    uint64_t usize = e.hole_size != 0 ? e.hole_size : e.data.size();
    uint64_t csize = e.hole_size != 0 ? e.hole_size : stored.size();
    h.crc32 = e.hole_size != 0 ? ZeroCrc32(e.hole_size) : Crc32(e.data);
    auto offset = static_cast<uint64_t>(file->Tell());
    // Taken after the gap, so it is the header's true start and not the end of the previous entry.
    result.local_offsets.push_back(offset);
    rec->SetLocalHeaderOffset(offset);
    // Sizes known in advance, as a caller declares them; the local header is
    // built from them (so it keeps version 20) before the final sizes settle.
    rec->SetUncompressedSize(usize);
    rec->SetCompressedSize(csize);
    // The upper half of the stamp is the date and the lower half the time. The default 0x58B16DB3
    // becomes the texts "B158" and "B36D".
    props.SetZipProperty(e.name, pkg::PkgPropDosDate, hex.UInt16ToHex(static_cast<uint16_t>(e.dos_stamp >> 16)), false);
    props.SetZipProperty(e.name, pkg::PkgPropDosTime, hex.UInt16ToHex(static_cast<uint16_t>(e.dos_stamp)), false);
    if (!e.type_creator.empty()) props.SetZipProperty(e.name, pkg::PkgPropTypeCreator, e.type_creator, false);

    ZpLocalFileEntry local(*rec, props);
    // For an empty entry with deflate set, this turns the method back to stored and the compressed
    // size to 0. The few bytes RawDeflate made for it are then skipped by the usize test below.
    rec->SetSizes(usize, csize, &local);
    // Without a descriptor the header must hold the final values before it is written. With one,
    // they are taken over after the data and go into the descriptor.
    if (!e.descriptor) local.UpdateFromCentral(false, *rec);
    local.Write(*file, props);
    if (e.hole_size != 0) {
      // Only moves the position. The next header or the central directory, written behind it,
      // makes the skipped range read as zeros.
      file->Seek(static_cast<int64_t>(e.hole_size), pkg::kPkgSeekCurrent);
    } else if (usize != 0) {
      pkg::zip::ZpWriteAll(*file, stored.data(), stored.size());
    }
    if (e.descriptor) {
      local.UpdateFromCentral(false, *rec);
      local.WriteDataDescriptor(*file);
    }
    dir.AddEntry(rec);
  }
  dir.WriteEntries(*file, props);
  // Valid only once WriteEntries has run, because that call notes where the directory starts.
  result.central_offset = dir.GetOffset();
  dir.WriteEndRecord(*file, props);
  // Steps back from the end of the file over the comment and the fixed part of the end record. For
  // one entry "a" with data "hi" and the comment "note": 106 - 4 - 22 = 80.
  result.end_offset = static_cast<uint64_t>(file->Tell()) - pkg::zip::kZpEndCentralDirSize - comment.size();
  file->Close();
  return result;
}

// A stored value wins. Only the date and time fall back to the record's header, and a name without
// a record gives empty text.
std::string RecordProperty(const ReadBack& back, const std::string& name, uint32_t key) {
  std::string text = back.props.Get(name, key);
  if (!text.empty() || (key != pkg::PkgPropDosDate && key != pkg::PkgPropDosTime)) return text;
  auto record = back.dir->FindEntry(name);
  if (record == nullptr) return text;
  const auto& h = record->Header();
  return pkg::BasePkgHexStrings::GetInstance()->UInt16ToHex(key == pkg::PkgPropDosDate ? h.mod_date
                                                                                      : h.mod_time);
}

// The steps build on each other: the end record tells where the directory lies, the ZIP64 end
// record can supply larger values, and only then can the entries be read and their layout checked.
// The caller keeps the file.
std::unique_ptr<ReadBack> ReadArchive(pkg::IPkgFSFile& file, bool check_layout) {
  auto back = std::make_unique<ReadBack>();
  back->dir = std::make_unique<ZpCentralDir>(true);
  back->dir->ReadEndRecord(file, back->props);
  back->dir->ReadZip64EndRecord(file);
  back->dir->ReadEntries(file, back->props);
  if (check_layout) back->dir->CheckLayout(file);
  return back;
}

std::unique_ptr<ReadBack> ReadArchive(const std::filesystem::path& path, bool check_layout) {
  auto file = OpenForRecords(path);
  return ReadArchive(*file, check_layout);
}

// crc32_z takes a size_t length, where plain crc32 is limited to an unsigned int.
uint32_t Crc32(const std::string& data) {
  return static_cast<uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

// Computes the CRC of one 1 MiB block of zeros and joins it to itself as often as needed, so 5 GiB
// takes 5120 joins and no more than 1 MiB of memory. A size of 0 gives 0.
uint32_t ZeroCrc32(uint64_t size) {
  const uint64_t block = 1 << 20;
  std::string zeros(block, '\0');
  uLong one = crc32_z(0, reinterpret_cast<const Bytef*>(zeros.data()), block);
  uLong crc = 0;
  for (uint64_t done = 0; done + block <= size; done += block) crc = crc32_combine64(crc, one, block);
  uint64_t rest = size % block;
  uLong tail = crc32_z(0, reinterpret_cast<const Bytef*>(zeros.data()), rest);
  // The part under 1 MiB comes last. When the size is a whole number of blocks, rest is 0 and the
  // join leaves the CRC as it is.
  return static_cast<uint32_t>(crc32_combine64(crc, tail, static_cast<z_off64_t>(rest)));
}

// Returns fewer bytes than asked when the range runs past the end of the file, and none when the
// read fails. Only a failed open throws, so a test sees the rest as a mismatch.
std::string FileBytes(const std::filesystem::path& path, uint64_t offset, size_t size) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("open " + path.string());
  std::string out(size, '\0');
  ssize_t n = pread(fd, out.data(), size, static_cast<off_t>(offset));
  close(fd);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// Opens without truncating or creating, so the file must exist and the bytes around the patch stay
// as they are. A short write throws, to keep a test from going on with a half-patched archive.
void PatchFile(const std::filesystem::path& path, uint64_t offset, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) throw std::runtime_error("open " + path.string());
  ssize_t n = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
  close(fd);
  if (n != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("pwrite");
}

// The casts keep one byte each, low byte first: 0x0A14 gives 14 0A. The braces make a string of
// exactly two characters, so zero bytes are kept.
std::string Le16(uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(static_cast<uint16_t>(v)) + Le16(static_cast<uint16_t>(v >> 16)); }
std::string Le64(uint64_t v) { return Le32(static_cast<uint32_t>(v)) + Le32(static_cast<uint32_t>(v >> 32)); }

// The shell's "command -v" exits with 0 only if it finds the tool, and its output is thrown away
// to keep the test log short.
bool HaveTool(const std::string& tool) {
  return testsupport::RunCommand("command -v " + tool + " >/dev/null") == 0;
}

// Single quotes stop the shell from splitting a path at spaces or expanding characters in it. The
// path must not contain a single quote itself.
std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace pkgtest
