// A package's central directory: its ordered records and the end records
// (the end of central directory record, and the ZIP64 end record and locator
// when the counts or positions need them).
//
// Reading is hardened against hostile archives: counts, sizes and offsets
// taken from the end records are checked against the file before anything is
// reserved or sought, and a record that points outside the file raises the
// code of the record that could not be read. Every entry's local header and
// data must lie inside the file and share no byte with another entry, the
// directory or the end records (kErrCdhShortRead otherwise): overlapping
// entries would let a small archive hand out the same bytes, or its own
// records, as many entries.
#ifndef PKG_ZIP_ZPCENTRALDIR_H_
#define PKG_ZIP_ZPCENTRALDIR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pkg/IPkgFileSystem.h"
#include "pkg/PkgPropertyId.h"
#include "pkg/zip/ZpCentralDirEntry.h"
#include "pkg/zip/ZpRecords.h"

namespace pkg::zip {

class ZpCentralDir {
 public:
  // reserve: make room for 10 records at once.
  explicit ZpCentralDir(bool reserve = false);
  ZpCentralDir(const ZpCentralDir&) = delete;
  ZpCentralDir& operator=(const ZpCentralDir&) = delete;

  // Finds the end record, searching back from the end of the file in
  // blocks of 4096 bytes; an archive comment becomes property 1000 of "/",
  // as loaded. Codes: kErrEcdRead (cannot seek, short read),
  // kErrEcdNotFound, kErrCommentRead (short comment).
  void ReadEndRecord(IPkgFSFile& file, IPkgZipProperties& props);
  // Reads the ZIP64 end record and locator when the end record's count is
  // 0xFFFF or its size or offset 0xFFFFFFFF. Codes kErrZip64LocatorRead to
  // kErrBadZip64EcdSignature.
  void ReadZip64EndRecord(IPkgFSFile& file);
  // Reads the records. The date and time of a record stay in it; those of a
  // later record of a name already read become properties 0 and 1 of the
  // name, as loaded, since they are what that name's properties give.
  // Codes kErrTooManyCdEntries (count beyond what the file can hold),
  // kErrCdhShortRead to kErrCommentRead (short reads), kErrBadCdhSignature,
  // kErrBadArgument (an entry named "/").
  void ReadEntries(IPkgFSFile& file, IPkgZipProperties& props);
  // After ReadEntries, on a file that can seek: kErrCdhShortRead for
  // entries that overlap anything or leave the file. Each record gets its
  // data limit (ZpCentralDirEntry::GetDataLimit), which its local header is
  // held to when it is read.
  void CheckLayout(IPkgFSFile& file);

  // Appends a record.
  void AddEntry(std::shared_ptr<ZpCentralDirEntry> entry);
  // The first record whose name equals name byte for byte, or none.
  std::shared_ptr<ZpCentralDirEntry> FindEntry(const std::string& name) const;
  // Takes out the first record of that name, keeping the order of the
  // others; returns false when there is none.
  bool RemoveEntry(const std::string& name);

  // Writes every record at the target's position; the directory's offset
  // and size become where and how much was written.
  void WriteEntries(IPkgFSFile& target, IPkgZipProperties& props);
  // Writes the ZIP64 end record and locator when needed, then the end record
  // with the archive comment (property 1000 of "/"), at the target's
  // position. Size and offset are those of the last WriteEntries.
  void WriteEndRecord(IPkgFSFile& target, IPkgZipProperties& props);

  const std::vector<std::shared_ptr<ZpCentralDirEntry>>& GetEntries() const {
    Compact();
    return entries_;
  }
  uint64_t GetEntryCount() const {
    Compact();
    return entries_.size();
  }
  uint64_t GetSize() const { return size_; }
  uint64_t GetOffset() const { return offset_; }
  const ZpEndCentralDir& GetEndRecord() const { return end_; }
  const ZpZip64EndCentralDir& GetZip64EndRecord() const { return zip64_end_; }
  const ZpZip64EndCentralDirLocator& GetZip64Locator() const { return locator_; }
  const std::string& GetComment() const { return comment_; }

 private:
  bool FindEndRecordBackwards(IPkgFSFile& file, uint64_t below, IPkgZipProperties& props);
  void TakeEndRecordAt(IPkgFSFile& file, uint64_t at, IPkgZipProperties& props);
  void RebuildIndex() const;
  void Compact() const;
  // False when the name already had a record.
  bool Index(const std::string& name, size_t slot) const;

  ZpEndCentralDir end_;
  ZpZip64EndCentralDir zip64_end_;
  ZpZip64EndCentralDirLocator locator_;
  std::string comment_;
  uint64_t declared_count_ = 0;  // as the end records give it
  // Where the end records that were read lie, and where the entries read
  // after them ended, as [begin, end) spans.
  std::vector<std::pair<uint64_t, uint64_t>> record_spans_;
  uint64_t directory_end_ = 0;
  uint64_t size_ = 0;
  uint64_t offset_ = 0;
  // A removed record leaves an empty slot until the sequence is next asked
  // for, so that a run of removals costs one pass instead of one each.
  mutable std::vector<std::shared_ptr<ZpCentralDirEntry>> entries_;
  mutable size_t holes_ = 0;

  // Name to slot of its first record; rebuilt after the slots move, or
  // after a removal when some name has more than one record. The names are
  // the records' own: a record's name does not change once it is here, and
  // its key leaves before it does.
  mutable std::unordered_map<std::string_view, size_t> index_;
  mutable bool index_stale_ = false;
  mutable bool duplicates_ = false;
};

}  // namespace pkg::zip

#endif  // PKG_ZIP_ZPCENTRALDIR_H_
