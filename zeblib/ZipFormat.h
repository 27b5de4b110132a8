// Byte layout of the archives the ZIP engine reads and writes.
//
// Shared by the reader and the writers: record sizes and signatures, the
// little-endian field codecs, bounds arithmetic that cannot overflow, and the
// name comparison every lookup uses. Nothing here owns state.
#ifndef ZEBLIB_ZIPFORMAT_H_
#define ZEBLIB_ZIPFORMAT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zeblib::zipformat {

inline constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
inline constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
inline constexpr uint32_t kEndRecordSignature = 0x06054B50;
inline constexpr uint32_t kDataDescriptorSignature = 0x08074B50;

inline constexpr uint32_t kLocalHeaderSize = 30;
inline constexpr uint32_t kCentralHeaderSize = 46;
inline constexpr uint32_t kEndRecordSize = 22;

// Local header fields the engine looks at again after writing or reading.
inline constexpr uint32_t kLocalFlagsOffset = 6;
inline constexpr uint32_t kLocalCrcOffset = 14;
inline constexpr uint32_t kLocalNameLengthOffset = 26;
inline constexpr uint32_t kLocalExtraLengthOffset = 28;

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;
inline constexpr uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr uint16_t kFlagUtf8Name = 0x0800;
// Data encrypted, strongly encrypted or patched: the engine cannot decode it.
inline constexpr uint16_t kFlagsUndecodable = 0x0001 | 0x0020 | 0x0040;
inline constexpr uint16_t kVersion = 20;
// "Version made by": the format version, and host 10 (Windows NTFS) in the
// high byte. For host 0 (MS-DOS) Info-ZIP's unzip converts UTF-8 names
// through a DOS code page and extracts every file private.
inline constexpr uint16_t kVersionMadeBy = (10 << 8) | kVersion;

// File output streams are unbuffered, so every write is a system call: the
// engine moves bulk data in blocks this large.
inline constexpr uint32_t kIoBlockSize = 64 * 1024;

// Positions are signed 32-bit throughout the stream interfaces, so no archive
// may reach 2 GiB; and the 16-bit counts cap the number of entries.
inline constexpr uint64_t kMaxArchiveSize = 0x7FFFFFFF;
inline constexpr uint32_t kMaxEntries = 0xFFFF;

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// True when [offset, offset + length) lies inside [0, limit), whatever the
// values: every length taken from an archive goes through this.
inline bool FitsWithin(uint64_t offset, uint64_t length, uint64_t limit) {
  return offset <= limit && length <= limit - offset;
}

// Entry names match with ASCII letters folded and every other byte exact.
bool NamesEqualNoCase(std::string_view a, std::string_view b);

// The name with ASCII letters folded: equal keys for names that match.
std::string FoldedName(std::string_view name);

// Names with a byte outside ASCII are UTF-8 and say so in their flags.
bool NeedsUtf8Flag(std::string_view name);

}  // namespace zeblib::zipformat

#endif  // ZEBLIB_ZIPFORMAT_H_
