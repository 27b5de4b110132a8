/*
 * Builds, reads, writes and patches the local header in front of an entry's data. For writing, an
 * entry is made from its central record, may get a reserved ZIP64 field, and goes out through
 * Write. Once the data's final sizes are known, UpdateFromCentral takes them over; RewriteSizes
 * then patches the written header, or WriteDataDescriptor puts them behind the data. For reading,
 * ZpLoadLocalHeader finds and checks a stored header. The sizes live in the 32-bit header fields,
 * the zip64_ members and the extra bytes, which have to change together.
 */
#include "pkg/zip/ZpLocalFileEntry.h"

#include <algorithm>
#include <new>

#include "pkg/PackageException.h"
#include "pkg/zip/ZpCentralDirEntry.h"
#include "pkg/zip/ZpExtraBlock.h"
#include "pkg/zip/ZpFileIO.h"

namespace pkg::zip {

ZpLocalFileEntry::ZpLocalFileEntry(const ZpCentralDirEntry& central, IPkgZipProperties& props) {
  const ZpCentralDirHeader& c = central.Header();
  header_.version_needed = c.version_needed;
  header_.flags = c.flags;
  header_.method = c.method;
  header_.mod_time = c.mod_time;
  header_.mod_date = c.mod_date;
  header_.crc32 = c.crc32;
  header_.compressed_size = ZpClamp32(central.GetCompressedSize());
  header_.uncompressed_size = ZpClamp32(central.GetUncompressedSize());
  name_ = central.GetName();
  header_.name_length = static_cast<uint16_t>(name_.size());
  if (name_ == kPkgRootPath) ThrowPackageError(kErrBadArgument);

  // The test is >= because 0xFFFFFFFF in a 32-bit size field is itself the marker for "see the
  // ZIP64 field". A size of 0xFFFFFFFE still fits; one byte more needs the field.
  if (central.GetUncompressedSize() >= kZpMax32 || central.GetCompressedSize() >= kZpMax32) {
    AddZip64Field(central.GetUncompressedSize(), central.GetCompressedSize());
  }
  std::string type_creator = props.GetZipProperty(name_, PkgPropTypeCreator, nullptr);
  if (!type_creator.empty()) ZpTypeCreatorFromHex(type_creator).AppendTo(extra_);
  // Counted again here, since AddZip64Field set the length before the type-and-creator field was
  // appended.
  header_.extra_length = static_cast<uint16_t>(extra_.size());
}

void ZpLocalFileEntry::ReserveZip64() {
  // Without a ZIP64 field the 32-bit fields hold the real sizes. They are passed by value, so they
  // survive AddZip64Field overwriting both fields with the marker.
  if (!has_zip64_) AddZip64Field(header_.uncompressed_size, header_.compressed_size);
}

// The field goes first in the block, where Write keeps it.
void ZpLocalFileEntry::AddZip64Field(uint64_t uncompressed, uint64_t compressed) {
  has_zip64_ = true;
  zip64_uncompressed_ = uncompressed;
  zip64_compressed_ = compressed;
  zip64_position_ = 0;
  // Both fields get the marker even when just one size is too large, because the local ZIP64 field
  // carries the pair.
  header_.compressed_size = header_.uncompressed_size = kZpMax32;
  std::vector<uint8_t> block;
  LocalZip64Field().AppendTo(block);
  // The old fields move behind the new one: a 16-byte type-and-creator field becomes a 36-byte
  // block, 20 for ZIP64 and then the 16.
  block.insert(block.end(), extra_.begin(), extra_.end());
  extra_ = std::move(block);
  header_.extra_length = static_cast<uint16_t>(extra_.size());
}

ZpZip64ExtraHeader ZpLocalFileEntry::LocalZip64Field() const {
  ZpZip64ExtraHeader zip64;
  zip64.Add(zip64_uncompressed_);
  zip64.Add(zip64_compressed_);
  return zip64;
}

void ZpLocalFileEntry::Read(IPkgFSFile& file) {
  uint8_t raw[kZpLocalFileHeaderSize];
  ZpReadExact(file, raw, sizeof raw, kErrCdhShortRead);
  header_ = ZpLocalFileHeader::Decode(raw);
  if (header_.signature != kZpLocalFileHeaderSignature) ThrowPackageError(kErrBadLfhSignature);
  name_.assign(header_.name_length, '\0');
  ZpReadExact(file, name_.data(), name_.size(), kErrFileNameRead);
  try {
    extra_.assign(header_.extra_length, 0);
  } catch (const std::bad_alloc&) {
    ThrowPackageError(kErrOutOfMemory);
  }
  ZpReadExact(file, extra_.data(), extra_.size(), kErrExtraFieldRead);

  has_zip64_ = false;
  ZpForEachExtraField(extra_, [&](const ZpExtraField& f) {
    // The first ZIP64 field wins and later duplicates are skipped. The size test keeps both 8-byte
    // reads inside the field.
    if (f.id == kZpZip64ExtraId && !has_zip64_) {
      has_zip64_ = true;
      zip64_position_ = f.offset;
      if (f.size >= kZpLocalZip64DataSize) {
        zip64_uncompressed_ = ZpGet64(f.data);
        zip64_compressed_ = ZpGet64(f.data + 8);
      }
    }
  });
}

uint64_t ZpLocalFileEntry::Write(IPkgFSFile& target, IPkgZipProperties& props) {
  // Runs before the header is encoded, because it is handed the date and time fields to fill.
  std::string type_creator =
      ZpTakeEntryProperties(name_, props, &header_.mod_date, &header_.mod_time);
  ZpZip64ExtraHeader zip64 = LocalZip64Field();
  // The rebuild can change the block's length and the ZIP64 field's place, so both lengths are set
  // afterwards and the position is kept for RewriteSizes.
  extra_ = ZpRebuildExtraBlock(extra_, has_zip64_ ? &zip64 : nullptr, type_creator, &zip64_position_);
  header_.name_length = static_cast<uint16_t>(name_.size());
  header_.extra_length = static_cast<uint16_t>(extra_.size());

  uint8_t raw[kZpLocalFileHeaderSize];
  header_.Encode(raw);
  ZpWriteAll(target, raw, sizeof raw);
  ZpWriteAll(target, name_.data(), name_.size());
  ZpWriteAll(target, extra_.data(), extra_.size());
  return HeaderSize();
}

bool ZpLocalFileEntry::UpdateFromCentral(bool strict, const ZpCentralDirEntry& central) {
  uint64_t usize = central.GetUncompressedSize();
  uint64_t csize = central.GetCompressedSize();
  // A ZIP64 field can't be added at this point: it would lengthen a header that may already have
  // data behind it. Throwing first leaves the entry unchanged and makes the 32-bit casts below
  // lossless.
  if (!has_zip64_ && (usize >= kZpMax32 || csize >= kZpMax32)) {
    ThrowPackageError(kErrFileSizeTooBig);
  }
  uint32_t crc = central.Header().crc32;
  // With a descriptor the final values go there and the header's own CRC and sizes stay as they
  // are; the result is true even if the values are the same as before.
  if ((header_.flags & kZpFlagDataDescriptor) != 0) {
    if (!descriptor_) descriptor_.emplace();
    descriptor_->crc32 = crc;
    descriptor_->compressed_size = csize;
    descriptor_->uncompressed_size = usize;
    return true;
  }

  bool changed = false;
  if (header_.crc32 != crc) {
    header_.crc32 = crc;
    changed = true;
  }
  uint32_t usize32 = has_zip64_ ? kZpMax32 : static_cast<uint32_t>(usize);
  uint32_t csize32 = has_zip64_ ? kZpMax32 : static_cast<uint32_t>(csize);
  // With ZIP64 the 32-bit fields hold just markers, so a real difference shows up in the 64-bit
  // members.
  bool sizes_differ = header_.uncompressed_size != usize32 || header_.compressed_size != csize32 ||
                      (has_zip64_ && (zip64_uncompressed_ != usize || zip64_compressed_ != csize));
  if (sizes_differ) {
    if (strict) ThrowPackageError(kErrPackageAlreadyOpen);
    header_.uncompressed_size = usize32;
    header_.compressed_size = csize32;
    if (has_zip64_) {
      zip64_uncompressed_ = usize;
      zip64_compressed_ = csize;
      // Keeps the raw block equal to the members. With the field at position 0 the sizes start at
      // byte 4, so the block must have at least 20 bytes.
      size_t data = zip64_position_ + kZpExtraFieldHeaderSize;
      if (data + kZpLocalZip64DataSize <= extra_.size()) {
        ZpPut64(&extra_[data], usize);
        ZpPut64(&extra_[data + 8], csize);
      }
    }
    changed = true;
  }
  return changed;
}

// The header must already have been written at this position with the same name and extra lengths.
// The position ends up behind the last patched bytes, so a caller that goes on writing has to
// seek.
void ZpLocalFileEntry::RewriteSizes(IPkgFSFile& target) {
  int64_t start = target.Tell();
  uint8_t raw[12];
  ZpPut32(raw, header_.crc32);
  ZpPut32(raw + 4, header_.compressed_size);
  ZpPut32(raw + 8, header_.uncompressed_size);
  // CRC, compressed and uncompressed size lie side by side at bytes 14, 18 and 22 of the header,
  // so one 12-byte write covers them.
  target.Seek(start + 14, kPkgSeekBegin);
  ZpWriteAll(target, raw, sizeof raw);
  if (has_zip64_) {
    uint8_t sizes[kZpLocalZip64DataSize];
    ZpPut64(sizes, zip64_uncompressed_);
    ZpPut64(sizes + 8, zip64_compressed_);
    // With an 8-byte name and the field at position 0, the sizes are at start + 30 + 8 + 0 + 4 =
    // start + 42.
    int64_t at = start + static_cast<int64_t>(kZpLocalFileHeaderSize + name_.size() +
                                              zip64_position_ + kZpExtraFieldHeaderSize);
    target.Seek(at, kPkgSeekBegin);
    ZpWriteAll(target, sizes, sizeof sizes);
  }
}

void ZpLocalFileEntry::WriteDataDescriptor(IPkgFSFile& target) {
  // If UpdateFromCentral has not filled a descriptor, one with zero CRC and sizes is written.
  if (!descriptor_) descriptor_.emplace();
  uint8_t raw[kZpDataDescriptor64Size];
  size_t n = descriptor_->Encode(raw, has_zip64_);
  ZpWriteAll(target, raw, n);
}

std::unique_ptr<ZpLocalFileEntry> ZpLoadLocalHeader(IPkgFSFile& file,
                                                    const ZpCentralDirEntry& central) {
  auto local = std::make_unique<ZpLocalFileEntry>();
  // A file that can't seek is read from where it stands, and the checks below are not applied.
  if (!file.CanSeek()) {
    local->Read(file);
    return local;
  }
  uint64_t size = ZpFileSize(file);
  uint64_t offset = central.GetLocalHeaderOffset();
  // Comparing offset with size first keeps the subtraction from wrapping. With size 100 and offset
  // 80, the 20 bytes left can't hold a 30-byte header.
  if (offset > size || size - offset < kZpLocalFileHeaderSize) ThrowPackageError(kErrCdhShortRead);
  ZpSeekTo(file, offset, kErrCdhShortRead);
  local->Read(file);
  // A header of another name is another entry's, or none at all.
  if (local->GetName() != central.GetName()) ThrowPackageError(kErrBadLfhSignature);
  // Every sum below stays far from overflow: offset <= size, and the other
  // terms are 16-bit lengths or checked against what is left of the file.
  const uint64_t limit = std::min(size, central.GetDataLimit());
  uint64_t data_start = offset + local->HeaderSize();
  // Same order of tests: with limit 1000 and data_start 900, 100 compressed bytes pass and 101
  // throw.
  if (data_start > limit || limit - data_start < central.GetCompressedSize()) {
    ThrowPackageError(kErrCdhShortRead);
  }
  return local;
}

}  // namespace pkg::zip
