// The local file header that precedes an entry's data: the 30-byte header,
// the name and the extra block, and the data descriptor that follows the
// data when flag bit 3 is set.
//
// A local entry built for writing copies its fields from the entry's
// central record; it carries a ZIP64 field (16 bytes: uncompressed then
// compressed size) when the sizes known at that moment need one, or when the
// writer reserves one because the size is not known before the data is
// written. Without one, an entry that grows past 4 GiB fails when its sizes
// are settled (kErrFileSizeTooBig).
#ifndef PKG_ZIP_ZPLOCALFILEENTRY_H_
#define PKG_ZIP_ZPLOCALFILEENTRY_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pkg/IPkgFileSystem.h"
#include "pkg/PkgPropertyId.h"
#include "pkg/zip/ZpRecords.h"

namespace pkg::zip {

class ZpCentralDirEntry;

class ZpLocalFileEntry {
 public:
  // An empty entry, to Read into.
  ZpLocalFileEntry() = default;
  // The local entry of a central record whose data starts to be written;
  // the name "/" is kErrBadArgument.
  ZpLocalFileEntry(const ZpCentralDirEntry& central, IPkgZipProperties& props);

  // Gives a header that is not written yet a ZIP64 field, so that sizes
  // of any magnitude can be rewritten in place once the data is written.
  void ReserveZip64();

  // Reads a local header at the file's position: short reads raise
  // kErrCdhShortRead (header), kErrFileNameRead, kErrExtraFieldRead; a bad
  // signature kErrBadLfhSignature.
  void Read(IPkgFSFile& file);

  // Writes header, name and extra block at the target's position, with the
  // date and time of properties 0 and 1 and the type-and-creator field of
  // property 2. Returns the bytes written.
  uint64_t Write(IPkgFSFile& target, IPkgZipProperties& props);

  // Brings CRC and sizes (or the data descriptor, with flag bit 3) in line
  // with the central record's final values; returns whether anything
  // changed. strict: the header is already in a target that cannot seek, so
  // a size that differs is kErrPackageAlreadyOpen.
  bool UpdateFromCentral(bool strict, const ZpCentralDirEntry& central);

  // With the target positioned at the start of this header, rewrites CRC and
  // sizes in place, and the ZIP64 sizes when present.
  void RewriteSizes(IPkgFSFile& target);

  // Writes the data descriptor at the target's position: 16 bytes, or 24
  // with 8-byte sizes when this header has a ZIP64 field.
  void WriteDataDescriptor(IPkgFSFile& target);

  ZpLocalFileHeader& Header() { return header_; }
  const ZpLocalFileHeader& Header() const { return header_; }
  const std::string& GetName() const { return name_; }
  const std::vector<uint8_t>& GetExtra() const { return extra_; }
  bool HasZip64() const { return has_zip64_; }
  uint64_t GetZip64UncompressedSize() const { return zip64_uncompressed_; }
  uint64_t GetZip64CompressedSize() const { return zip64_compressed_; }
  const std::optional<ZpDataDescriptor>& GetDataDescriptor() const { return descriptor_; }
  // 30 + name + extra: the distance from the header to the entry's data.
  uint64_t HeaderSize() const { return kZpLocalFileHeaderSize + name_.size() + extra_.size(); }

 private:
  ZpZip64ExtraHeader LocalZip64Field() const;
  void AddZip64Field(uint64_t uncompressed, uint64_t compressed);

  ZpLocalFileHeader header_;
  std::string name_;
  std::vector<uint8_t> extra_;
  std::optional<ZpDataDescriptor> descriptor_;
  bool has_zip64_ = false;
  uint64_t zip64_uncompressed_ = 0;
  uint64_t zip64_compressed_ = 0;
  size_t zip64_position_ = 0;  // of the ZIP64 field in the extra block
};

// Reads the committed local header of a central record: seeks to its offset
// when the file can seek, reads it, and checks that it carries the record's
// name (kErrBadLfhSignature otherwise) and that the header and the record's
// compressed data lie inside the file and before the record's data limit
// (kErrCdhShortRead otherwise).
std::unique_ptr<ZpLocalFileEntry> ZpLoadLocalHeader(IPkgFSFile& file,
                                                    const ZpCentralDirEntry& central);

}  // namespace pkg::zip

#endif  // PKG_ZIP_ZPLOCALFILEENTRY_H_
