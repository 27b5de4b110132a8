// Entries of a ZIP package and their part of the update cycle.
//
// An entry read from the archive has a current record (in the package's
// current central directory) and a committed local header. While its data
// is written into an update target it also has a pending record (in the
// update's directory) and a pending local header; AcceptUpdate makes them
// current, DiscardUpdate drops them. Records are shared with the directory
// that holds them; local headers belong to the entry.
//
// Entry names are handed out as stored; see IPkgEntry.h.
#ifndef PKG_ZIP_ZIPPKGENTRY_H_
#define PKG_ZIP_ZIPPKGENTRY_H_

#include <cstdint>
#include <memory>
#include <string>

#include "pkg/BasePkgEntry.h"

namespace pkg::zip {

class ZipPackage;
class ZipPkgFile;
class ZpCentralDirEntry;
class ZpLocalFileEntry;

class ZipPkgEntry : public BasePkgEntry {
 public:
  // Writes the entry into the update target.
  virtual void Commit() = 0;
  // After a commit: the pending state becomes current.
  virtual void AcceptUpdate();
  // After an abort: the pending state is dropped.
  virtual void DiscardUpdate();
  virtual ZipPkgFile* AsZipFile() { return nullptr; }

  // Builds the pending record and local header for data about to be
  // written at the end of the update target. reuse: copy the current record
  // (date, time, sizes, CRC-32, extra fields) instead of making a new one.
  // New data whose size was not declared gets a local header with a ZIP64
  // field on a target that can seek, where the header is rewritten at close.
  void PrepareHeaders(bool reuse);
  // The committed local header, read from the package file on first need.
  ZpLocalFileEntry& CommittedHeader();

  ZipPackage* Package() const;  // kErrIllegalState once detached
  const std::shared_ptr<ZpCentralDirEntry>& CurrentRecord() const { return current_record_; }
  const std::shared_ptr<ZpCentralDirEntry>& PendingRecord() const { return pending_record_; }
  void ForgetCurrentRecord() { current_record_.reset(); }
  void ForgetPendingRecord() { pending_record_.reset(); }
  void SetPendingRecord(std::shared_ptr<ZpCentralDirEntry> record);
  // An abort takes back a removal made inside its update: the entry is its
  // current record again.
  void UndoRemoval();
  ZpLocalFileEntry* PendingHeader() const { return pending_header_.get(); }

 protected:
  // By name: the first record of that name, if any (must_exist without one
  // is kErrEntryNotFound).
  ZipPkgEntry(ZipPackage* package, const std::string& name, uint32_t type, bool must_exist);
  // From a record of the current directory.
  ZipPkgEntry(ZipPackage* package, std::shared_ptr<ZpCentralDirEntry> record, uint32_t type);
  ~ZipPkgEntry() override;

  // Where this entry's data starts in the package file.
  uint64_t CommittedDataStart();
  // Removal: at once in a package open for reading and writing, else at
  // the next update.
  void MarkRemoved();

  std::unique_ptr<ZpLocalFileEntry> committed_header_;
  std::unique_ptr<ZpLocalFileEntry> pending_header_;
  std::shared_ptr<ZpCentralDirEntry> current_record_;
  std::shared_ptr<ZpCentralDirEntry> pending_record_;
  uint64_t size_ = 0;
  uint32_t crc_ = 0;
  // size_ is the size of the data the next write brings, not a guess from
  // an earlier version; each write takes the declaration.
  bool size_declared_ = false;

 private:
  void TakeRecord(const std::shared_ptr<ZpCentralDirEntry>& record);
};

class ZipPkgDirectory : public ZipPkgEntry, public IPkgDirectory {
 public:
  ZipPkgDirectory(ZipPackage* package, const std::string& name, bool must_exist);
  ZipPkgDirectory(ZipPackage* package, std::shared_ptr<ZpCentralDirEntry> record);

  void Remove() override;
  std::shared_ptr<IPkgFile> AsFile() override;
  std::shared_ptr<IPkgDirectory> AsDirectory() override;
  void Create() override;

  void Commit() override;
  void AcceptUpdate() override;

 protected:
  ~ZipPkgDirectory() override;

 private:
  bool absent_ = false;
  bool absent_pending_ = false;
};

}  // namespace pkg::zip

#endif  // PKG_ZIP_ZIPPKGENTRY_H_
