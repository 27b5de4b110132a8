// One central-directory record: the 46-byte header with its name, extra
// block and comment, and the entry's 64-bit sizes and local-header offset
// (the ZIP64 values when present).
//
// The 32-bit header fields for sizes and offset always follow the 64-bit
// values: a value of 0xFFFFFFFF or more shows as 0xFFFFFFFF and travels in
// a ZIP64 field when the record is written. Names read from an archive are
// kept exactly as stored; nothing here makes them safe as file paths.
#ifndef PKG_ZIP_ZPCENTRALDIRENTRY_H_
#define PKG_ZIP_ZPCENTRALDIRENTRY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pkg/IPkgFileSystem.h"
#include "pkg/PkgPropertyId.h"
#include "pkg/zip/ZpRecords.h"

namespace pkg::zip {

class ZpLocalFileEntry;

class ZpCentralDirEntry {
 public:
  // A new record: signature set, everything else zero.
  ZpCentralDirEntry() = default;
  ZpCentralDirEntry(const ZpCentralDirEntry& other);
  ZpCentralDirEntry& operator=(const ZpCentralDirEntry& other);
  virtual ~ZpCentralDirEntry();

  // Reads one record at the file's position. Short reads raise
  // kErrCdhShortRead (header), kErrFileNameRead, kErrExtraFieldRead and
  // kErrCommentRead; a bad signature kErrBadCdhSignature; the name "/"
  // kErrBadArgument. A compressed size or offset beyond kZpMaxRecordValue is
  // kErrCdhShortRead (no file holds it), an uncompressed size beyond it
  // kErrFileSizeTooBig. A "ZPIT" field becomes property key 2 of the name,
  // as loaded.
  void Read(IPkgFSFile& file, IPkgZipProperties& props);

  // Writes the record at the target's position, with the date and time of
  // properties 0 and 1 (when set) and an extra block rebuilt for writing;
  // the record's own extra block stays as it was. Returns the bytes written.
  uint64_t Write(IPkgFSFile& target, IPkgZipProperties& props);

  // The final sizes once the entry's data is written: an empty entry becomes
  // stored with compressed size 0 (in pending_local too, when given); an
  // entry whose sizes or offset need ZIP64 gets an extra block of one ZIP64
  // field and versions 45, any other versions 20.
  void SetSizes(uint64_t uncompressed, uint64_t compressed, ZpLocalFileEntry* pending_local = nullptr);

  ZpCentralDirHeader& Header() { return header_; }
  const ZpCentralDirHeader& Header() const { return header_; }

  const std::string& GetName() const { return name_; }
  void SetName(std::string name);  // over 65535 bytes: kErrBadArgument
  const std::vector<uint8_t>& GetExtra() const;
  void SetExtra(std::vector<uint8_t> extra);  // over 65535 bytes: kErrBadArgument
  const std::string& GetComment() const;

  uint64_t GetUncompressedSize() const { return uncompressed_size_; }
  uint64_t GetCompressedSize() const { return compressed_size_; }
  uint64_t GetLocalHeaderOffset() const { return local_header_offset_; }
  void SetUncompressedSize(uint64_t size);
  void SetCompressedSize(uint64_t size);
  // Also forgets the data limit, which belonged to the old place.
  void SetLocalHeaderOffset(uint64_t offset);

  // Where the next thing the directory accounts for begins (another entry,
  // the directory itself or an end record): this entry's header and data
  // must end there. No limit for records the library made.
  uint64_t GetDataLimit() const { return data_limit_; }
  void SetDataLimit(uint64_t limit) { data_limit_ = limit; }

  // Sizes or offset of 0xFFFFFFFF or more.
  bool NeedsZip64() const;
  bool IsDirectory() const { return !name_.empty() && name_.back() == '/'; }
  // 46 + name + extra + comment, as stored in this object.
  uint64_t StoredSize() const;

 private:
  ZpZip64ExtraHeader CentralZip64Field() const;

  ZpCentralDirHeader header_;
  std::string name_;
  // Most records have neither an extra block nor a comment; those that do
  // keep them here, so that the many others stay small.
  struct Tail {
    std::vector<uint8_t> extra;
    std::string comment;
  };
  Tail& MutableTail();

  std::unique_ptr<Tail> tail_;
  uint64_t uncompressed_size_ = 0;
  uint64_t compressed_size_ = 0;
  uint64_t local_header_offset_ = 0;
  uint64_t data_limit_ = UINT64_MAX;
};

}  // namespace pkg::zip

#endif  // PKG_ZIP_ZPCENTRALDIRENTRY_H_
