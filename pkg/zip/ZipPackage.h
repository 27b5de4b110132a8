// A package kept as a ZIP archive (with ZIP64): its entry table, the
// "mimetype" conformance rule and the update cycle.
//
// Entries changed outside an update wait on the pending list with their
// data in temporary files. An update writes entries into the update target
// one after another (the package's own file, after its old end, or another
// file), each written once; CommitUpdate then appends the central directory
// and makes it current, AbortUpdate drops what the update did and keeps the
// pending changes. A failed step leaves the update in progress and the
// package file with a valid directory; the caller aborts. Once a stream
// writing straight into the update has failed, every commit fails until the
// abort: its entry's bytes are not whole. An update into
// another file (and so SaveAs) is written into a private file beside it and
// renamed onto it only once the commit has written its directory: an abort
// or a failure leaves no such file, and a file already there untouched.
// (A file system that cannot make files beside others gets the update
// written into the file itself.)
//
// The conformance option (kPkgOptConformance) asks that "mimetype" be a
// stored first entry; without it a non-conformant package still opens and
// GetConformanceError tells what is wrong.
#ifndef PKG_ZIP_ZIPPACKAGE_H_
#define PKG_ZIP_ZIPPACKAGE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pkg/BasePackage.h"
#include "pkg/zip/ZpDeflateStates.h"

namespace pkg::zip {

class ZipPackageFactory;
class ZipPkgEntry;
class ZipPkgFile;
class ZpCentralDir;
class ZpCentralDirEntry;

class ZipPackage : public BasePackage {
 public:
  using EntryHandle = std::shared_ptr<ZipPkgEntry>;

  // Over a file that is already open: mode, file system and name from it.
  ZipPackage(const std::shared_ptr<IPkgFSFile>& file, IPkgClientOptions* options,
             IXMLParser* parser);
  // Over a named file that the factory opens afterwards (AttachFile).
  ZipPackage(IPkgFileSystem* file_system, std::shared_ptr<IPkgFSFileName> name, uint32_t mode,
             IPkgClientOptions* options, IXMLParser* parser);
  ~ZipPackage() override;
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  void AttachFile(std::shared_ptr<IPkgFSFile> file);
  // Reads the directory (modes 1 and 3) or starts empty, and checks
  // "mimetype".
  void Load();

  // IPackage
  void BeginUpdateToFile(const std::shared_ptr<IPkgFSFileName>& name, uint32_t mode) override;
  void BeginUpdateToPath(const std::string& path, uint32_t mode) override;
  void BeginUpdate() override;
  void Save() override;
  void CommitUpdate() override;
  void AbortUpdate() override;
  void SaveAsFile(const std::shared_ptr<IPkgFSFileName>& name, uint32_t mode) override;
  void SaveAsPath(const std::string& path, uint32_t mode) override;
  void Close() override;
  void DoClose() override;
  uint32_t GetEntryTypeRelative(const std::string& path,
                                const std::shared_ptr<IPkgDirectory>& dir) override;
  uint32_t GetEntryType(const std::string& path) override;
  std::shared_ptr<IPkgFile> GetFileRelative(const std::string& path,
                                            const std::shared_ptr<IPkgDirectory>& dir,
                                            bool must_exist) override;
  std::shared_ptr<IPkgFile> GetFile(const std::string& path, bool must_exist) override;
  std::shared_ptr<IPkgDirectory> GetDirectoryRelative(const std::string& path,
                                                      const std::shared_ptr<IPkgDirectory>& dir,
                                                      bool must_exist) override;
  std::shared_ptr<IPkgDirectory> GetDirectory(const std::string& path, bool must_exist) override;
  std::shared_ptr<IPkgDirectory> GetRootDirectory() override;
  void SetMimeType(const std::string& media_type) override;
  std::string GetMimeType() override;
  std::string GetProperty(uint32_t key) override;
  void SetProperty(uint32_t key, const std::string& value) override;
  uint32_t GetConformanceError() const override { return conformance_; }
  std::vector<std::string> GetUnlistedEntryNames() override;
  std::shared_ptr<IPkgEntryIteratorImpl> GetEntryIterator(
      const std::shared_ptr<IPkgDirectory>& dir, const std::string& pattern) override;
  // The date and time of the current record of that name.
  bool FindRecordProperty(const std::string& path, uint32_t key, std::string* text) const override;

  // Entry bookkeeping for entries and their streams.
  void RegisterChangedEntry(ZipPkgEntry* entry);
  void RegisterModifiedEntry(ZipPkgEntry* entry);
  void UnregisterUpdateEntry(ZipPkgEntry* entry);
  // Takes the first record of that name out of the update's directory (in
  // an update) or the current one; the entry stays in the table.
  void RemoveEntry(const std::string& name);
  // The table's entry for a record, made when absent.
  EntryHandle MakeEntry(const std::shared_ptr<ZpCentralDirEntry>& record);
  static std::string ResolveRelativePath(const std::string& path, const IPkgDirectory* dir);

  // State the entries and streams work with.
  bool InUpdate() const { return in_update_; }
  ZipPkgFile* DirectWriter() const { return direct_writer_; }
  void SetDirectWriter(ZipPkgFile* entry) { direct_writer_ = entry; }
  void SetTargetWritten() { target_written_ = true; }
  // A stream writing straight into the update failed, so the record of its
  // entry does not match the bytes: the update can no longer commit.
  void MarkDirectEntryUnfinished() { direct_entry_unfinished_ = true; }
  // A committed, unchanged entry removed inside the update, for the abort
  // to give back.
  void NoteRemovedInUpdate(ZipPkgEntry* entry);
  const std::shared_ptr<IPkgFSFile>& UpdateTarget() const { return update_target_; }
  // The deflate state kept from one written entry to the next.
  const std::shared_ptr<ZpDeflateStates>& DeflateStates() const { return deflate_states_; }
  ZpCentralDir& CurrentDir() { return *current_dir_; }
  ZpCentralDir& UpdateDir() { return *update_dir_; }
  bool MimetypeInPlace() const { return mimetype_in_place_; }
  void SetMimetypeInPlace(bool value) { mimetype_in_place_ = value; }
  ZipPackageFactory* Factory() const;
  // The first record of that name in the current directory, or none.
  std::shared_ptr<ZpCentralDirEntry> FindCurrentRecord(const std::string& name) const;
  // Whether a lookup of the record's own name finds this record: a later
  // record of the same name, or one whose name a lookup rewrites ("./a",
  // "a//b", "/a"), is never listed, since its bytes could not be opened.
  bool IsReachable(const ZpCentralDirEntry& record) const;

  class ZipPkgEntryIteratorImpl;

 private:
  std::string Canonical(const std::string& path) const;
  void EnforceConformance(const std::string& name, bool must_exist);
  void CheckMimetype(uint32_t option);
  void RepairMimetype();
  std::string ReadMimetypeWord();
  void StartUpdate(bool target_written);
  void CommitOnce(ZipPkgEntry* entry);
  void CopyUnchangedRecords();
  void BeginRewrite();
  void WriteDirectory();
  void CompactAfterSave();
  void AcceptCommit();
  void DropUpdate();
  void GiveBackRemovals();
  void CutBackToBaseEnd();
  void MoveSeparateTargetIntoPlace();
  void RemoveSeparateTemp();
  void DetachEntries();
  bool IsPending(const ZipPkgEntry* entry) const;
  bool IsPackageFileName(const std::shared_ptr<IPkgFSFileName>& name) const;
  // A record leaving the current directory leaves its date and time with
  // the property store, which has always kept them for its name.
  void KeepRecordProperties(const ZpCentralDirEntry& record);

  std::shared_ptr<ZpCentralDir> current_dir_;
  // The directory of a closed package, which still answers for the record
  // properties of its entries.
  std::shared_ptr<ZpCentralDir> closed_dir_;
  std::shared_ptr<IPkgDirectory> root_;
  bool in_update_ = false;
  bool separate_target_ = false;
  // An update into another file: where it goes once committed, and the file
  // beside it that the update writes until then.
  std::shared_ptr<IPkgFSFileName> separate_name_;
  std::shared_ptr<IPkgFSFileName> separate_temp_;
  ZipPkgFile* direct_writer_ = nullptr;  // not owned
  bool target_written_ = false;
  bool direct_entry_unfinished_ = false;
  // Every entry made so far, by name (the entry's own, which lives as long).
  std::unordered_map<std::string_view, EntryHandle> entries_;
  std::vector<EntryHandle> pending_;
  std::vector<EntryHandle> removed_in_update_;
  std::unordered_set<const ZipPkgEntry*> pending_set_;
  std::vector<EntryHandle> update_list_;
  std::unordered_set<const ZipPkgEntry*> update_set_;
  std::shared_ptr<IPkgFSFile> update_target_;
  std::shared_ptr<ZpDeflateStates> deflate_states_ = std::make_shared<ZpDeflateStates>();
  std::shared_ptr<ZpCentralDir> update_dir_;
  // Where the package's own file ended when an update of it began (-1: the
  // update writes elsewhere); an abort cuts the file back there.
  int64_t update_base_end_ = -1;
  bool mimetype_in_place_ = false;
  uint32_t conformance_ = 0;
  bool repair_ = false;
  // A record left a directory; the next commit must write a directory even
  // when no data was written.
  bool removed_in_place_ = false;
  // Save: where the old directory began and the old file ended, so the
  // space can be taken back once the new directory stands.
  bool saving_ = false;
  uint64_t save_old_dir_offset_ = 0;
  uint64_t save_old_end_ = 0;
  bool compaction_ok_ = true;
};

}  // namespace pkg::zip

#endif  // PKG_ZIP_ZIPPACKAGE_H_
