// The ZIP engine's archive reader.
//
// IZipFileReader opens an archive held in a seekable InputStream, lists its
// entries from the central directory and hands out one InputStream per entry.
// ZipFileReaderImpl owns a reference to the archive stream and the records
// read from the central directory; every entry stream it hands out holds a
// reference to the reader, so the reader lives until its last entry stream is
// gone. Names are looked up with ASCII letters folded, so an archive with two
// names that match so ("a.txt", "A.TXT") does not open.
//
// Nothing in an archive is trusted: every count, length and offset is checked
// against the archive's size before it is used. Refused at open: archives of
// 2 GiB or more, ZIP64 archives (their end record tells only part of them),
// and entries that share bytes with one another or reach the directory. An
// entry whose local header bears another name, or whose flags say its data
// is encrypted or patched, does not open; one that yields other data than its
// record describes (size or CRC-32) fails the read that reaches its end.
#ifndef ZEBLIB_ZIPFILEREADER_H_
#define ZEBLIB_ZIPFILEREADER_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "zeblib/RefCountedObject.h"
#include "zeblib/Result.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"

namespace zeblib {

class IZipFileWriter;

// One entry as the reader found it in the central directory, or as a writer
// laid it out (then in insertion order, with its local header size).
struct ZipEntryRecord {
  std::string name;
  uint32_t local_header_offset = 0;
  uint32_t local_header_size = 0;  // 0 in records read from an archive
  uint32_t uncompressed_size = 0;
  uint32_t compressed_size = 0;
  uint32_t crc32 = 0;
  uint16_t method = 0;  // 0 stored, 8 deflated
  uint16_t date = 0;    // MS-DOS date, local time
  uint16_t time = 0;    // MS-DOS time, local time
  std::vector<uint8_t> comment;
  std::vector<uint8_t> extra_field;  // one field serves the local and the central header
  uint32_t external_attributes = 0;
  // General-purpose flags of the central header. Kept so that a copied entry
  // keeps the meaning of its name (UTF-8) and of its data (descriptor).
  uint16_t flags = 0;
};

// What the reader tells about an entry. The pointers point into the reader's
// own records and stay valid until the reader is closed or destroyed.
struct ZipEntryInfo {
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
  uint32_t method = 0;
  uint16_t date = 0;
  uint16_t time = 0;
  const uint8_t* comment = nullptr;  // null when empty
  uint32_t comment_length = 0;
  const uint8_t* extra = nullptr;  // null when empty
  uint32_t extra_length = 0;
  uint32_t external_attributes = 0;
};

class IZipFileReader : public RefCountedObject {
 public:
  // Receives the entries of Enumerate; not reference-counted.
  class Enumerator {
   public:
    virtual ~Enumerator() = default;
    // Returns false to stop the walk.
    virtual bool OnEntry(const std::string& name, const ZipEntryInfo& info) = 0;
  };

  // Reads the central directory of the archive in `stream` (seekable,
  // positioned at its first byte) and its "mimetype" entry. 0, or 4 when the
  // archive is unusable, or 5 when the media type cannot be read in full.
  virtual Result Open(const SmartPtr<InputStream>& stream) = 0;
  // The uncompressed data of the named entry, or null. `direct` serves a
  // deflated entry by inflating as it is read, forward only; otherwise it is
  // inflated in full first (into memory when small, else into a temporary
  // file that goes with the stream), and null when its data is damaged.
  virtual SmartPtr<InputStream> OpenEntryStream(const std::string& name, bool direct) = 0;
  // Releases the archive stream and the records.
  virtual void Close() = 0;
  virtual uint32_t GetEntryCount() const = 0;
  // 1 when `index` is not below the count; `info` may be null.
  virtual Result GetEntry(uint32_t index, std::string& name, ZipEntryInfo* info) const = 0;
  // Every entry in central directory order but the one named exactly
  // "mimetype", until the enumerator answers false.
  virtual void Enumerate(Enumerator& enumerator) = 0;
  virtual bool HasEntry(const std::string& name) const = 0;
  virtual bool GetEntryInfo(const std::string& name, ZipEntryInfo& info) const = 0;
  // A writer of a new archive that copies this one's untouched entries on
  // Finish; null while any entry stream of this reader is alive.
  virtual SmartPtr<IZipFileWriter> CreateCloneWriter() = 0;
  virtual std::string GetMimeType() const = 0;
  // Why the last Open or OpenEntryStream failed, in the engine's words
  // ("Invalid CEN signature"); empty when it succeeded.
  virtual std::string LastError() const = 0;
};

class ZipFileReaderImpl : public IZipFileReader {
 public:
  ZipFileReaderImpl() = default;
  ~ZipFileReaderImpl() override;

  Result Open(const SmartPtr<InputStream>& stream) override;
  SmartPtr<InputStream> OpenEntryStream(const std::string& name, bool direct) override;
  void Close() override;
  uint32_t GetEntryCount() const override;
  Result GetEntry(uint32_t index, std::string& name, ZipEntryInfo* info) const override;
  void Enumerate(Enumerator& enumerator) override;
  bool HasEntry(const std::string& name) const override;
  bool GetEntryInfo(const std::string& name, ZipEntryInfo& info) const override;
  SmartPtr<IZipFileWriter> CreateCloneWriter() override;
  std::string GetMimeType() const override;
  std::string LastError() const override { return last_error_; }

  // Called once by each entry stream as it goes; throws std::runtime_error
  // when no entry stream is counted.
  void ReadCompleted();

  // For the clone writer, which copies entries straight from the archive.
  const std::vector<ZipEntryRecord>& Records() const { return entries_; }
  const SmartPtr<InputStream>& ArchiveStream() const { return stream_; }
  uint32_t ArchiveSize() const { return archive_size_; }
  // The record of that name, ASCII letters folded; null when none.
  const ZipEntryRecord* FindRecord(const std::string& name) const;
  // Where the next entry or the directory begins after one of Records():
  // the entry's local header, data and descriptor must end there.
  uint32_t DataLimit(const ZipEntryRecord& record) const;

 private:
  Result ReadMimeType();

  SmartPtr<InputStream> stream_;
  std::vector<ZipEntryRecord> entries_;
  // Per record: where the next entry or the directory begins, which its
  // local header and data must not pass.
  std::vector<uint32_t> limits_;
  // Folded name to the first record of that name, so that a lookup does not
  // walk the whole directory.
  std::unordered_map<std::string, size_t> index_;
  uint32_t open_streams_ = 0;
  std::string mime_type_;
  uint32_t archive_size_ = 0;
  std::string last_error_;
};

// A new reader with no archive.
SmartPtr<IZipFileReader> CreateZipFileReader();

}  // namespace zeblib

#endif  // ZEBLIB_ZIPFILEREADER_H_
