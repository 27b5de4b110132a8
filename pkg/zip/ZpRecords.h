// The ZIP and ZIP64 records of UCF packages, byte for byte.
//
// Every record is little-endian and packed; each struct here holds the
// fields as numbers and encodes or decodes them explicitly, so nothing
// depends on the host's layout or byte order. The in-memory objects built on
// them are ZpCentralDirEntry, ZpLocalFileEntry and ZpCentralDir.
//
// Also here: the Macintosh type-and-creator extra field (id 0x2705, tag
// "ZPIT"), which the job-bag library's ZIP engine writes as well, and the
// DOS date and time stamp of new entries.
#ifndef PKG_ZIP_ZPRECORDS_H_
#define PKG_ZIP_ZPRECORDS_H_

#include <time.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pkg::zip {

inline constexpr uint32_t kZpLocalFileHeaderSignature = 0x04034b50;
inline constexpr uint32_t kZpCentralDirHeaderSignature = 0x02014b50;
inline constexpr uint32_t kZpEndCentralDirSignature = 0x06054b50;
inline constexpr uint32_t kZpZip64EndCentralDirSignature = 0x06064b50;
inline constexpr uint32_t kZpZip64EndCentralDirLocatorSignature = 0x07064b50;
inline constexpr uint32_t kZpDataDescriptorSignature = 0x08074b50;
// A split archive starts with the bytes "PK", 7, 8.
inline constexpr uint32_t kZpSplitArchiveSignature = 0x08074b50;

inline constexpr size_t kZpLocalFileHeaderSize = 30;
inline constexpr size_t kZpCentralDirHeaderSize = 46;
inline constexpr size_t kZpEndCentralDirSize = 22;
inline constexpr size_t kZpZip64EndCentralDirSize = 56;
inline constexpr size_t kZpZip64EndCentralDirLocatorSize = 20;
inline constexpr size_t kZpExtraFieldHeaderSize = 4;
inline constexpr size_t kZpSignatureSize = 4;
inline constexpr size_t kZpTypeCreatorValueSize = 8;
inline constexpr size_t kZpTypeCreatorDataSize = 12;   // tag + value, as this library writes it
inline constexpr size_t kZpTypeCreatorFieldSize = 16;  // with its field header
inline constexpr size_t kZpLocalZip64DataSize = 16;
inline constexpr size_t kZpLocalZip64FieldSize = 20;   // with its field header
inline constexpr size_t kZpDataDescriptorSize = 16;
inline constexpr size_t kZpDataDescriptor64Size = 24;

inline constexpr uint16_t kZpZip64ExtraId = 0x0001;
inline constexpr uint16_t kZpTypeCreatorExtraId = 0x2705;
inline constexpr uint8_t kZpTypeCreatorTag[4] = {'Z', 'P', 'I', 'T'};

inline constexpr uint16_t kZpVersionDefault = 20;
inline constexpr uint16_t kZpVersionZip64 = 45;
// "Version made by" names Windows NTFS (host 10) beside the format version:
// for host 0 (MS-DOS) Info-ZIP's unzip converts UTF-8 names through a DOS
// code page and extracts every file private, whatever the user's umask.
inline constexpr uint16_t kZpHostNtfs = 10 << 8;
inline constexpr uint16_t kZpMadeByDefault = kZpHostNtfs | kZpVersionDefault;
inline constexpr uint16_t kZpMadeByZip64 = kZpHostNtfs | kZpVersionZip64;
inline constexpr uint16_t kZpFlagNewDeflated = 0x0002;
inline constexpr uint16_t kZpFlagDataDescriptor = 0x0008;
inline constexpr uint16_t kZpFlagUtf8 = 0x0800;
// Data encrypted, strongly encrypted or patched: nothing here can decode it.
inline constexpr uint16_t kZpFlagsUndecodable = 0x0001 | 0x0020 | 0x0040;
inline constexpr uint16_t kZpMethodStored = 0;
inline constexpr uint16_t kZpMethodDeflated = 8;
inline constexpr uint32_t kZpDirectoryAttribute = 0x10;

inline constexpr uint16_t kZpMax16 = 0xFFFF;
inline constexpr uint32_t kZpMax32 = 0xFFFFFFFF;
// The most entries a directory may claim.
inline constexpr uint64_t kZpMaxEntryCount = 0x0FFFFFFFFFFFFFFFull;
// The largest size or offset a record read from an archive may give: no
// file comes near it, and sums and differences of such values stay within
// the signed 64-bit positions of streams.
inline constexpr uint64_t kZpMaxRecordValue = 1ull << 62;

// Little-endian access.
inline uint16_t ZpGet16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ZpGet32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t ZpGet64(const uint8_t* p) {
  return static_cast<uint64_t>(ZpGet32(p)) | (static_cast<uint64_t>(ZpGet32(p + 4)) << 32);
}
inline void ZpPut16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void ZpPut32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void ZpPut64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// A 64-bit value as its 32-bit field: 0xFFFFFFFF when it does not fit (the
// value then goes into a ZIP64 field).
inline uint32_t ZpClamp32(uint64_t v) { return v >= kZpMax32 ? kZpMax32 : static_cast<uint32_t>(v); }

struct ZpLocalFileHeader {
  uint32_t signature = kZpLocalFileHeaderSignature;
  uint16_t version_needed = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t mod_time = 0;
  uint16_t mod_date = 0;
  uint32_t crc32 = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
  uint16_t name_length = 0;
  uint16_t extra_length = 0;

  void Encode(uint8_t out[kZpLocalFileHeaderSize]) const;
  static ZpLocalFileHeader Decode(const uint8_t in[kZpLocalFileHeaderSize]);
};

struct ZpCentralDirHeader {
  uint32_t signature = kZpCentralDirHeaderSignature;
  uint16_t version_made_by = 0;
  uint16_t version_needed = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t mod_time = 0;
  uint16_t mod_date = 0;
  uint32_t crc32 = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
  uint16_t name_length = 0;
  uint16_t extra_length = 0;
  uint16_t comment_length = 0;
  uint16_t disk_number_start = 0;
  uint16_t internal_attributes = 0;
  uint32_t external_attributes = 0;
  uint32_t local_header_offset = 0;

  void Encode(uint8_t out[kZpCentralDirHeaderSize]) const;
  static ZpCentralDirHeader Decode(const uint8_t in[kZpCentralDirHeaderSize]);
};

struct ZpEndCentralDir {
  uint32_t signature = kZpEndCentralDirSignature;
  uint16_t disk_number = 0;
  uint16_t central_dir_disk = 0;
  uint16_t entries_on_disk = 0;
  uint16_t total_entries = 0;
  uint32_t central_dir_size = 0;
  uint32_t central_dir_offset = 0;
  uint16_t comment_length = 0;

  void Encode(uint8_t out[kZpEndCentralDirSize]) const;
  static ZpEndCentralDir Decode(const uint8_t in[kZpEndCentralDirSize]);
};

struct ZpZip64EndCentralDir {
  uint32_t signature = kZpZip64EndCentralDirSignature;
  uint64_t record_size = kZpZip64EndCentralDirSize - 12;  // the rest of the record: 44
  uint16_t version_made_by = 0;
  uint16_t version_needed = 0;
  uint32_t disk_number = 0;
  uint32_t central_dir_disk = 0;
  uint64_t entries_on_disk = 0;
  uint64_t total_entries = 0;
  uint64_t central_dir_size = 0;
  uint64_t central_dir_offset = 0;

  void Encode(uint8_t out[kZpZip64EndCentralDirSize]) const;
  static ZpZip64EndCentralDir Decode(const uint8_t in[kZpZip64EndCentralDirSize]);
};

struct ZpZip64EndCentralDirLocator {
  uint32_t signature = kZpZip64EndCentralDirLocatorSignature;
  uint32_t zip64_disk = 0;
  uint64_t zip64_offset = 0;
  uint32_t total_disks = 1;

  void Encode(uint8_t out[kZpZip64EndCentralDirLocatorSize]) const;
  static ZpZip64EndCentralDirLocator Decode(const uint8_t in[kZpZip64EndCentralDirLocatorSize]);
};

struct ZpExtraFieldHeader {
  uint16_t id = 0;
  uint16_t size = 0;
};

// The ZIP64 extended information field: up to three 8-byte values.
struct ZpZip64ExtraHeader {
  ZpExtraFieldHeader header{kZpZip64ExtraId, 0};
  uint64_t values[3] = {0, 0, 0};
  int count = 0;

  void Add(uint64_t value) {
    values[count++] = value;
    header.size = static_cast<uint16_t>(8 * count);
  }
  // Appends the field, header included.
  void AppendTo(std::vector<uint8_t>& block) const;
};

// The Macintosh type-and-creator field as this library writes it: data size
// 12, the tag "ZPIT", then the 8 value bytes (type, then creator).
struct ZpTypeCreatorExtra {
  ZpExtraFieldHeader header{kZpTypeCreatorExtraId, kZpTypeCreatorDataSize};
  uint8_t value[kZpTypeCreatorValueSize] = {};

  void AppendTo(std::vector<uint8_t>& block) const;
  // True for a field this library reads as type and creator: data size 12 or
  // more that starts with the tag.
  static bool Matches(uint16_t id, const uint8_t* data, size_t size);
};

struct ZpDataDescriptor {
  uint32_t signature = kZpDataDescriptorSignature;
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;

  // 16 bytes, or 24 with 8-byte sizes; returns the size encoded.
  size_t Encode(uint8_t out[kZpDataDescriptor64Size], bool zip64) const;
};

// One field of an extra block, as ZpForEachExtraField finds it.
struct ZpExtraField {
  uint16_t id;
  const uint8_t* data;
  uint16_t size;
  size_t offset;  // of the field header within the block
};

// Calls visit(field) for each field in order; a field whose header or data
// would run past the end of the block ends the walk.
template <class Visit>
void ZpForEachExtraField(const std::vector<uint8_t>& block, Visit visit) {
  size_t pos = 0;
  while (block.size() - pos >= kZpExtraFieldHeaderSize) {
    uint16_t id = ZpGet16(&block[pos]);
    uint16_t size = ZpGet16(&block[pos + 2]);
    if (block.size() - pos - kZpExtraFieldHeaderSize < size) break;
    visit(ZpExtraField{id, block.data() + pos + kZpExtraFieldHeaderSize, size, pos});
    pos += kZpExtraFieldHeaderSize + size;
  }
}

inline bool ZpIsLocalFileHeaderSignature(uint32_t value) {
  return value == kZpLocalFileHeaderSignature;
}

// A DOS stamp holds the date word in its high 16 bits and the time word in
// its low 16 bits.
void ZpSetCentralDosDateTime(ZpCentralDirHeader& header, uint32_t dos_stamp);
void ZpSetLocalDosDateTime(ZpLocalFileHeader& header, uint32_t dos_stamp);

// The stamp of a calendar time in local time, seconds rounded up to even;
// before 1980 the fixed 0x00150000.
uint32_t ZpDosDateTimeFromTime(time_t when);
// The stamp of now.
uint32_t ZpGetDosDateTimeNow();

}  // namespace pkg::zip

#endif  // PKG_ZIP_ZPRECORDS_H_
