/*
 * Turns the ZIP records into bytes at fixed offsets and back, appends extra fields to a block, and
 * packs calendar times into DOS stamps. Each Encode has a Decode with the same offsets, apart from
 * the data descriptor, which is just encoded; a change to one side has to be made on the other.
 * Decode takes any bytes as they come, so checking signatures and ranges is left to the caller.
 * Names, extra blocks and comments are not part of these fixed-size buffers; the records carry
 * their lengths.
 */
#include "pkg/zip/ZpRecords.h"

#include <string.h>

namespace pkg::zip {

// The two lengths must be set before this call. ZpLocalFileEntry::RewriteSizes relies on the CRC
// being at byte 14 with the two sizes right after it.
void ZpLocalFileHeader::Encode(uint8_t out[kZpLocalFileHeaderSize]) const {
  ZpPut32(out + 0, signature);
  ZpPut16(out + 4, version_needed);
  ZpPut16(out + 6, flags);
  ZpPut16(out + 8, method);
  ZpPut16(out + 10, mod_time);
  ZpPut16(out + 12, mod_date);
  ZpPut32(out + 14, crc32);
  ZpPut32(out + 18, compressed_size);
  ZpPut32(out + 22, uncompressed_size);
  ZpPut16(out + 26, name_length);
  ZpPut16(out + 28, extra_length);
}

ZpLocalFileHeader ZpLocalFileHeader::Decode(const uint8_t in[kZpLocalFileHeaderSize]) {
  ZpLocalFileHeader h;
  // The stored signature replaces the default, which lets ZpLocalFileEntry::Read see a wrong one
  // and throw.
  h.signature = ZpGet32(in + 0);
  h.version_needed = ZpGet16(in + 4);
  h.flags = ZpGet16(in + 6);
  h.method = ZpGet16(in + 8);
  h.mod_time = ZpGet16(in + 10);
  h.mod_date = ZpGet16(in + 12);
  h.crc32 = ZpGet32(in + 14);
  h.compressed_size = ZpGet32(in + 18);
  h.uncompressed_size = ZpGet32(in + 22);
  h.name_length = ZpGet16(in + 26);
  h.extra_length = ZpGet16(in + 28);
  return h;
}

// The extra version_made_by at byte 4 puts the fields shared with the local header two bytes
// further on: the CRC is at 16 here, at 14 there.
void ZpCentralDirHeader::Encode(uint8_t out[kZpCentralDirHeaderSize]) const {
  ZpPut32(out + 0, signature);
  ZpPut16(out + 4, version_made_by);
  ZpPut16(out + 6, version_needed);
  ZpPut16(out + 8, flags);
  ZpPut16(out + 10, method);
  ZpPut16(out + 12, mod_time);
  ZpPut16(out + 14, mod_date);
  ZpPut32(out + 16, crc32);
  ZpPut32(out + 20, compressed_size);
  ZpPut32(out + 24, uncompressed_size);
  ZpPut16(out + 28, name_length);
  ZpPut16(out + 30, extra_length);
  ZpPut16(out + 32, comment_length);
  ZpPut16(out + 34, disk_number_start);
  ZpPut16(out + 36, internal_attributes);
  ZpPut32(out + 38, external_attributes);
  ZpPut32(out + 42, local_header_offset);
}

ZpCentralDirHeader ZpCentralDirHeader::Decode(const uint8_t in[kZpCentralDirHeaderSize]) {
  ZpCentralDirHeader h;
  h.signature = ZpGet32(in + 0);
  h.version_made_by = ZpGet16(in + 4);
  h.version_needed = ZpGet16(in + 6);
  h.flags = ZpGet16(in + 8);
  h.method = ZpGet16(in + 10);
  h.mod_time = ZpGet16(in + 12);
  h.mod_date = ZpGet16(in + 14);
  h.crc32 = ZpGet32(in + 16);
  h.compressed_size = ZpGet32(in + 20);
  h.uncompressed_size = ZpGet32(in + 24);
  h.name_length = ZpGet16(in + 28);
  h.extra_length = ZpGet16(in + 30);
  h.comment_length = ZpGet16(in + 32);
  h.disk_number_start = ZpGet16(in + 34);
  h.internal_attributes = ZpGet16(in + 36);
  h.external_attributes = ZpGet32(in + 38);
  h.local_header_offset = ZpGet32(in + 42);
  return h;
}

// Counts have 16 bits and the directory's size and offset 32; larger values need the ZIP64 record
// below.
void ZpEndCentralDir::Encode(uint8_t out[kZpEndCentralDirSize]) const {
  ZpPut32(out + 0, signature);
  ZpPut16(out + 4, disk_number);
  ZpPut16(out + 6, central_dir_disk);
  ZpPut16(out + 8, entries_on_disk);
  ZpPut16(out + 10, total_entries);
  ZpPut32(out + 12, central_dir_size);
  ZpPut32(out + 16, central_dir_offset);
  ZpPut16(out + 20, comment_length);
}

ZpEndCentralDir ZpEndCentralDir::Decode(const uint8_t in[kZpEndCentralDirSize]) {
  ZpEndCentralDir r;
  r.signature = ZpGet32(in + 0);
  r.disk_number = ZpGet16(in + 4);
  r.central_dir_disk = ZpGet16(in + 6);
  r.entries_on_disk = ZpGet16(in + 8);
  r.total_entries = ZpGet16(in + 10);
  r.central_dir_size = ZpGet32(in + 12);
  r.central_dir_offset = ZpGet32(in + 16);
  r.comment_length = ZpGet16(in + 20);
  return r;
}

void ZpZip64EndCentralDir::Encode(uint8_t out[kZpZip64EndCentralDirSize]) const {
  ZpPut32(out + 0, signature);
  // This length leaves out the signature and itself, 4 + 8 bytes, hence 44 for the 56-byte record.
  ZpPut64(out + 4, record_size);
  ZpPut16(out + 12, version_made_by);
  ZpPut16(out + 14, version_needed);
  ZpPut32(out + 16, disk_number);
  ZpPut32(out + 20, central_dir_disk);
  ZpPut64(out + 24, entries_on_disk);
  ZpPut64(out + 32, total_entries);
  ZpPut64(out + 40, central_dir_size);
  ZpPut64(out + 48, central_dir_offset);
}

ZpZip64EndCentralDir ZpZip64EndCentralDir::Decode(const uint8_t in[kZpZip64EndCentralDirSize]) {
  ZpZip64EndCentralDir r;
  r.signature = ZpGet32(in + 0);
  // Kept as stored, so it can differ from 44 when a record has more data; just the fixed 56 bytes
  // are decoded here.
  r.record_size = ZpGet64(in + 4);
  r.version_made_by = ZpGet16(in + 12);
  r.version_needed = ZpGet16(in + 14);
  r.disk_number = ZpGet32(in + 16);
  r.central_dir_disk = ZpGet32(in + 20);
  r.entries_on_disk = ZpGet64(in + 24);
  r.total_entries = ZpGet64(in + 32);
  r.central_dir_size = ZpGet64(in + 40);
  r.central_dir_offset = ZpGet64(in + 48);
  return r;
}

void ZpZip64EndCentralDirLocator::Encode(uint8_t out[kZpZip64EndCentralDirLocatorSize]) const {
  ZpPut32(out + 0, signature);
  ZpPut32(out + 4, zip64_disk);
  // The 64-bit offset of the ZIP64 end record, which a reader finds by way of this locator.
  ZpPut64(out + 8, zip64_offset);
  ZpPut32(out + 16, total_disks);
}

ZpZip64EndCentralDirLocator ZpZip64EndCentralDirLocator::Decode(
    const uint8_t in[kZpZip64EndCentralDirLocatorSize]) {
  ZpZip64EndCentralDirLocator r;
  r.signature = ZpGet32(in + 0);
  r.zip64_disk = ZpGet32(in + 4);
  r.zip64_offset = ZpGet64(in + 8);
  r.total_disks = ZpGet32(in + 16);
  return r;
}

void ZpZip64ExtraHeader::AppendTo(std::vector<uint8_t>& block) const {
  size_t at = block.size();
  // The block grows once, before any pointer into it is taken, since growing may move its bytes.
  // Two values add 4 + 16 = 20 bytes; a count of 0 adds a bare 4-byte header.
  block.resize(at + kZpExtraFieldHeaderSize + 8 * static_cast<size_t>(count));
  ZpPut16(&block[at], header.id);
  ZpPut16(&block[at + 2], header.size);
  for (int i = 0; i < count; ++i) ZpPut64(&block[at + 4 + 8 * static_cast<size_t>(i)], values[i]);
}

void ZpTypeCreatorExtra::AppendTo(std::vector<uint8_t>& block) const {
  size_t at = block.size();
  block.resize(at + kZpTypeCreatorFieldSize);
  ZpPut16(&block[at], header.id);
  ZpPut16(&block[at + 2], header.size);
  // The tag fills bytes 4 to 7 of the field and the value bytes 8 to 15, which makes the 12 data
  // bytes given in the header.
  memcpy(&block[at + 4], kZpTypeCreatorTag, sizeof kZpTypeCreatorTag);
  memcpy(&block[at + 8], value, sizeof value);
}

bool ZpTypeCreatorExtra::Matches(uint16_t id, const uint8_t* data, size_t size) {
  // The size is tested before memcmp, so a short field is never read past its end.
  return id == kZpTypeCreatorExtraId && size >= kZpTypeCreatorDataSize &&
         memcmp(data, kZpTypeCreatorTag, sizeof kZpTypeCreatorTag) == 0;
}

// The buffer must have room for 24 bytes in either form. The compressed size comes first, the
// reverse of the ZIP64 extra field.
size_t ZpDataDescriptor::Encode(uint8_t out[kZpDataDescriptor64Size], bool zip64) const {
  ZpPut32(out + 0, signature);
  ZpPut32(out + 4, crc32);
  if (zip64) {
    ZpPut64(out + 8, compressed_size);
    ZpPut64(out + 16, uncompressed_size);
    return kZpDataDescriptor64Size;
  }
  // The casts keep the low 32 bits. Values set by UpdateFromCentral fit, because it rejects larger
  // sizes when the header has no ZIP64 field.
  ZpPut32(out + 8, static_cast<uint32_t>(compressed_size));
  ZpPut32(out + 12, static_cast<uint32_t>(uncompressed_size));
  return kZpDataDescriptorSize;
}

void ZpSetCentralDosDateTime(ZpCentralDirHeader& header, uint32_t dos_stamp) {
  // A stamp of 0x12345678 gives date 0x1234 and time 0x5678.
  header.mod_date = static_cast<uint16_t>(dos_stamp >> 16);
  header.mod_time = static_cast<uint16_t>(dos_stamp);
}

void ZpSetLocalDosDateTime(ZpLocalFileHeader& header, uint32_t dos_stamp) {
  header.mod_date = static_cast<uint16_t>(dos_stamp >> 16);
  header.mod_time = static_cast<uint16_t>(dos_stamp);
}

uint32_t ZpDosDateTimeFromTime(time_t when) {
  // DOS time counts in steps of two seconds: 7 becomes 8, and 8 stays 8. Rounding before the
  // conversion lets second 59 carry into the next minute, hour or day.
  when = (when + 1) & ~static_cast<time_t>(1);
  struct tm local;
  // The year is stored as an offset from 1980 and can't be negative. A failed conversion gets the
  // same fixed stamp.
  if (localtime_r(&when, &local) == nullptr || local.tm_year + 1900 < 1980) return 0x00150000;
  // Year from bit 9, month from bit 5, day from bit 0; tm_mon counts from 0, DOS months from 1.
  uint32_t date = (static_cast<uint32_t>(local.tm_year + 1900 - 1980) << 9) |
                  (static_cast<uint32_t>(local.tm_mon + 1) << 5) | static_cast<uint32_t>(local.tm_mday);
  // 13:45:30 becomes 13 << 11 | 45 << 5 | 15 = 0x6DAF.
  uint32_t time = (static_cast<uint32_t>(local.tm_hour) << 11) |
                  (static_cast<uint32_t>(local.tm_min) << 5) | static_cast<uint32_t>(local.tm_sec / 2);
  return (date << 16) | time;
}

uint32_t ZpGetDosDateTimeNow() { return ZpDosDateTimeFromTime(time(nullptr)); }

}  // namespace pkg::zip
