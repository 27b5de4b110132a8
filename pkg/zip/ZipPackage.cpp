/*
 * Presents a ZIP archive as a package: current_dir_ holds the committed records, entries_ the
 * entry objects by name, and pending_ the changes made outside an update. Starting an update
 * builds a second directory, update_dir_, while entries write their data to update_target_.
 * CommitUpdate writes that directory after the data; then AcceptCommit makes it the current one,
 * or DropUpdate discards it when nothing was written. Updates of the package's own file append to
 * it, so the old directory stands until the new one is written, and AbortUpdate can cut the file
 * back. Updates to another file commit the entries again.
 */
#include "pkg/zip/ZipPackage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

#include "pkg/BasePkgStream.h"
#include "pkg/IPkgClientOptions.h"
#include "pkg/IPkgFileSystem.h"
#include "pkg/IPkgStream.h"
#include "pkg/PackageException.h"
#include "pkg/PkgHexStrings.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "pkg/zip/ZipPkgEntry.h"
#include "pkg/zip/ZipPkgEntryIterator.h"
#include "pkg/zip/ZipPkgFile.h"
#include "pkg/zip/ZpCentralDir.h"
#include "pkg/zip/ZpCentralDirEntry.h"
#include "pkg/zip/ZpFileIO.h"
#include "pkg/zip/ZpLocalFileEntry.h"

namespace pkg::zip {

namespace {

constexpr char kMimetype[] = "mimetype";
// "mimetype" is read no further than this: it holds one short word.
constexpr size_t kMimetypePrefix = 256;
constexpr size_t kMaxComment = 65534;

template <class T>
ZipPackage::EntryHandle Adopt(T* entry) {
  // The table's handle holds the entry's first reference.
  return ZipPackage::EntryHandle(entry, SPRefType::DeleteRefType<ZipPkgEntry>());
}

// The cast is needed because std::isspace is undefined for negative values, and bytes from 0x80 up
// are negative where char is signed.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// White space around the word and all that follows it are dropped: " text/plain\n" gives
// "text/plain". Text made of white space only gives an empty string, as begin and end both stop at
// its size.
std::string FirstWord(const std::string& text) {
  size_t begin = 0;
  while (begin < text.size() && IsSpace(text[begin])) ++begin;
  size_t end = begin;
  while (end < text.size() && !IsSpace(text[end])) ++end;
  return text.substr(begin, end - begin);
}

}  // namespace

// The file must not be null: the base class takes its file system, name and mode from it before
// the body runs.
ZipPackage::ZipPackage(const std::shared_ptr<IPkgFSFile>& file, IPkgClientOptions* options,
                       IXMLParser* parser)
    : BasePackage(file->GetFileSystem(), file->GetFileName(), file->GetOpenMode(), options,
                  parser) {
  package_file_ = file;
}

// Starts without a file. AttachFile has to supply one before Load reads an existing archive, since
// Load dereferences package_file_.
ZipPackage::ZipPackage(IPkgFileSystem* file_system, std::shared_ptr<IPkgFSFileName> name,
                       uint32_t mode, IPkgClientOptions* options, IXMLParser* parser)
    : BasePackage(file_system, std::move(name), mode, options, parser) {}

ZipPackage::~ZipPackage() {
  DetachEntries();
  try {
    RemoveSeparateTemp();
  } catch (...) {
    // Destruction never throws; at worst the file beside the target stays.
  }
}

// An entry may sit in one of these containers and not in the others, for instance still pending
// after it left the table, so all three are walked. One that sits in several is detached more than
// once, which Detach has to bear.
void ZipPackage::DetachEntries() {
  for (auto& [name, entry] : entries_) entry->Detach();
  for (auto& entry : pending_) entry->Detach();
  for (auto& entry : update_list_) entry->Detach();
}

void ZipPackage::AttachFile(std::shared_ptr<IPkgFSFile> file) { package_file_ = std::move(file); }

ZipPackageFactory* ZipPackage::Factory() const { return ZipPackageFactory::GetInstance(); }

std::string ZipPackage::Canonical(const std::string& path) const {
  return Factory()->CanonicalizePath(path, false);
}

// DoClose moves current_dir_ away, so after closing this finds nothing instead of dereferencing
// null.
std::shared_ptr<ZpCentralDirEntry> ZipPackage::FindCurrentRecord(const std::string& name) const {
  return current_dir_ != nullptr ? current_dir_->FindEntry(name) : nullptr;
}

bool ZipPackage::FindRecordProperty(const std::string& path, uint32_t key,
                                    std::string* text) const {
  if (key != PkgPropDosDate && key != PkgPropDosTime) return false;
  // After DoClose the records live on in closed_dir_, so date and time can still be answered for a
  // closed package.
  const ZpCentralDir* dir = current_dir_ != nullptr ? current_dir_.get() : closed_dir_.get();
  std::shared_ptr<ZpCentralDirEntry> record = dir != nullptr ? dir->FindEntry(path) : nullptr;
  if (record == nullptr) return false;
  const ZpCentralDirHeader& h = record->Header();
  *text = BasePkgHexStrings::GetInstance()->UInt16ToHex(key == PkgPropDosDate ? h.mod_date
                                                                              : h.mod_time);
  return true;
}

// Called while the record is still in the current directory, just before it drops out. The date
// and time read through the manager are stored there as loaded values, so they outlast the record
// without counting as a caller's change. A value that is already dirty is left alone.
void ZipPackage::KeepRecordProperties(const ZpCentralDirEntry& record) {
  for (uint32_t key : {PkgPropDosDate, PkgPropDosTime}) {
    bool dirty = false;
    std::string text = properties_.GetZipProperty(record.GetName(), key, &dirty);
    if (!text.empty() && !dirty) properties_.SetZipProperty(record.GetName(), key, text, true);
  }
}

bool ZipPackage::IsReachable(const ZpCentralDirEntry& record) const {
  const std::string& name = record.GetName();
  // Comparing the addresses catches duplicate names: when two records share one, the lookup
  // returns a single record and the other cannot be reached. Empty names and names that are not in
  // canonical form are unreachable too, because lookups canonicalize first.
  return !name.empty() && Canonical(name) == name && FindCurrentRecord(name).get() == &record;
}

std::vector<std::string> ZipPackage::GetUnlistedEntryNames() {
  CheckOpen();
  std::vector<std::string> names;
  for (const auto& record : current_dir_->GetEntries()) {
    if (!IsReachable(*record)) names.push_back(record->GetName());
  }
  return names;
}

// Loading and the "mimetype" rule.

void ZipPackage::Load() {
  // Only reading without truncation parses an existing archive. With the truncate flag, or without
  // the read flag, the package starts from an empty directory.
  if ((open_mode_ & (kPkgModeIn | kPkgModeTruncate)) == kPkgModeIn) {
    if (!Factory()->IsPackageFile(package_file_)) ThrowPackageError(kErrNotValidPackage);
    auto dir = std::make_shared<ZpCentralDir>(false);
    // The order follows the ZIP layout: the end record locates the directory, the ZIP64 record
    // supplies values too large for it, and only then can the entries be read.
    dir->ReadEndRecord(*package_file_, properties_);
    dir->ReadZip64EndRecord(*package_file_);
    dir->ReadEntries(*package_file_, properties_);
    dir->CheckLayout(*package_file_);
    // One more than the records, for the root directory added below.
    entries_.reserve(dir->GetEntries().size() + 1);
    current_dir_ = std::move(dir);
    const uint32_t option = GetOption(kPkgOptConformance);
    // Set before the calls below, because GetDirectory and the lookups in CheckMimetype start with
    // CheckOpen.
    open_ = true;
    root_ = GetDirectory("/", false);
    CheckMimetype(option);
  } else {
    current_dir_ = std::make_shared<ZpCentralDir>(true);
    open_ = true;
    root_ = GetDirectory("/", false);
  }
}

// The option decides what a missing or unsuitable "mimetype" does: the fail flag throws, the
// repair flag marks the package for repair, and with neither the error code is just kept in
// conformance_. A missing entry sets conformance_ even under repair, because EnforceConformance
// reads it to insist that "mimetype" is created first.
void ZipPackage::CheckMimetype(uint32_t option) {
  if (GetEntryType(kMimetype) != kPkgEntryFile) {
    if ((option & kPkgConformFail) != 0) ThrowPackageError(kErrMissingMimetype);
    if ((option & kPkgConformRepair) != 0) repair_ = true;
    conformance_ = kErrMissingMimetype;
    return;
  }
  auto file = GetFile(kMimetype, true);
  auto* entry = dynamic_cast<ZipPkgFile*>(file.get());
  const auto& record = entry->CurrentRecord();
  // Conformant means stored without compression (method 0) by both the directory record and the
  // entry's own header, and placed at offset 0, the very start of the file.
  const bool conformant = record != nullptr && record->Header().method == 0 &&
                          entry->CommittedHeader().Header().method == 0 &&
                          record->GetLocalHeaderOffset() == 0;
  if (conformant) {
    mimetype_in_place_ = true;
  } else if ((option & kPkgConformFail) != 0) {
    ThrowPackageError(kErrInvalidMimetype);
  } else if ((option & kPkgConformRepair) != 0) {
    RepairMimetype();
    repair_ = true;
  } else {
    conformance_ = kErrInvalidMimetype;
  }
}

std::string ZipPackage::ReadMimetypeWord() {
  auto stream = GetFile(kMimetype, true)->OpenStream(kPkgModeIn, false);
  std::string prefix(kMimetypePrefix, '\0');
  std::streamsize got = stream->rdbuf()->sgetn(prefix.data(), kMimetypePrefix);
  // The stream may deliver fewer bytes than asked for, so the buffer shrinks to what came; a
  // negative count is taken as zero.
  prefix.resize(static_cast<size_t>(std::max<std::streamsize>(got, 0)));
  stream->Close();
  return FirstWord(prefix);
}

void ZipPackage::RepairMimetype() {
  // Read before anything is removed, as the word comes from the entry that is about to go.
  const std::string word = ReadMimetypeWord();
  auto found = entries_.find(kMimetype);
  if (found == entries_.end() || current_dir_->FindEntry(kMimetype) != found->second->CurrentRecord()) {
    ThrowPackageError(kErrIllegalState);
  }
  RemoveEntry(kMimetype);
  found->second->Detach();
  // RemoveEntry takes the record but leaves the object in the table, so the iterator is still
  // valid here. Erasing the object makes the GetFile call in SetMimeType create a new entry
  // instead of finding the removed one. That new entry is what BeginRewrite expects at the front
  // of pending_.
  entries_.erase(found);
  SetMimeType(word);
}

// Applies only under the repair flag, where "mimetype" has to be the first file. GetFile calls it
// before it looks up or creates an entry, so a refused call leaves the table unchanged.
void ZipPackage::EnforceConformance(const std::string& name, bool must_exist) {
  if ((GetOption(kPkgOptConformance) & kPkgConformRepair) == 0) return;
  const bool is_mimetype = name == kMimetype;
  if (in_update_) {
    // The root directory is put into the table by Load, so a size of one normally means that no
    // file has been touched yet.
    if (entries_.size() == 1 && !is_mimetype) ThrowPackageError(kErrConformance);
    return;
  }
  if (conformance_ == kErrMissingMimetype) {
    // For an archive without "mimetype", GetFile("a.xml", false) throws here, while
    // GetFile("mimetype", false) passes and clears the condition, after which other names are let
    // through to the check below.
    if (!is_mimetype || must_exist) ThrowPackageError(kErrConformance);
    conformance_ = 0;
    return;
  }
  // An iterator that is invalid from the start means the package has no entries yet, so the first
  // one asked for must be "mimetype".
  if (!is_mimetype && !ZipPkgEntryIteratorImpl(this, nullptr, std::string()).IsValid()) {
    ThrowPackageError(kErrConformance);
  }
}

// Lookups.

uint32_t ZipPackage::GetEntryType(const std::string& path) {
  CheckOpen();
  const std::string name = Canonical(path);
  auto found = entries_.find(name);
  if (found != entries_.end()) {
    // The table outranks the directory: an entry marked as removed reads as absent even while a
    // record of that name exists.
    return found->second->IsRemoved() ? kPkgEntryNone : found->second->GetType();
  }
  if (current_dir_->FindEntry(name) == nullptr) return kPkgEntryNone;
  // An entry without an object is typed by its name alone, since ZIP marks directories with a
  // trailing slash.
  return name.back() == '/' ? kPkgEntryDirectory : kPkgEntryFile;
}

uint32_t ZipPackage::GetEntryTypeRelative(const std::string& path,
                                          const std::shared_ptr<IPkgDirectory>& dir) {
  CheckOpen();
  return GetEntryType(ResolveRelativePath(path, dir.get()));
}

std::shared_ptr<IPkgFile> ZipPackage::GetFile(const std::string& path, bool must_exist) {
  CheckOpen();
  const std::string name = Canonical(path);
  EnforceConformance(name, must_exist);
  auto found = entries_.find(name);
  if (found != entries_.end()) {
    ZipPkgFile* file = found->second->AsZipFile();
    // The name is already held by an object that is not a file, and one name cannot serve as both.
    if (file == nullptr) ThrowPackageError(kErrUnsupportedOperation);
    return MakeEntryHandle<IPkgFile>(file);
  }
  auto* file = new ZipPkgFile(this, name, must_exist);
  EntryHandle handle = Adopt(file);
  entries_.emplace(file->Name(), handle);
  return MakeEntryHandle<IPkgFile>(file);
}

std::shared_ptr<IPkgFile> ZipPackage::GetFileRelative(const std::string& path,
                                                      const std::shared_ptr<IPkgDirectory>& dir,
                                                      bool must_exist) {
  CheckOpen();
  return GetFile(ResolveRelativePath(path, dir.get()), must_exist);
}

std::shared_ptr<IPkgDirectory> ZipPackage::GetDirectory(const std::string& path, bool must_exist) {
  CheckOpen();
  std::string with_slash = path;
  // "docs" and "docs/" must reach the same table entry. An empty path gets no slash, so it does
  // not silently turn into the root.
  if (!with_slash.empty() && with_slash.back() != '/') with_slash += '/';
  const std::string name = Canonical(with_slash);
  auto found = entries_.find(name);
  if (found != entries_.end()) {
    if (found->second->AsZipFile() != nullptr) ThrowPackageError(kErrUnsupportedOperation);
    return MakeEntryHandle<IPkgDirectory>(static_cast<ZipPkgDirectory*>(found->second.get()));
  }
  auto* dir = new ZipPkgDirectory(this, name, must_exist);
  EntryHandle handle = Adopt(dir);
  entries_.emplace(dir->Name(), handle);
  return MakeEntryHandle<IPkgDirectory>(dir);
}

std::shared_ptr<IPkgDirectory> ZipPackage::GetDirectoryRelative(
    const std::string& path, const std::shared_ptr<IPkgDirectory>& dir, bool must_exist) {
  CheckOpen();
  return GetDirectory(ResolveRelativePath(path, dir.get()), must_exist);
}

std::shared_ptr<IPkgDirectory> ZipPackage::GetRootDirectory() {
  CheckOpen();
  return root_;
}

// Joins but does not canonicalize; the lookup that receives the result does that. With the
// directory "docs", "a.xml" gives "docs/a.xml", while "/a.xml" ignores the directory. A null
// directory or one with an empty name returns the path as given.
std::string ZipPackage::ResolveRelativePath(const std::string& path, const IPkgDirectory* dir) {
  if (!path.empty() && path[0] == '/') return path;
  const std::string base = dir != nullptr ? dir->GetName() : std::string();
  if (base.empty()) return path;
  return base.back() == '/' ? base + path : base + "/" + path;
}

std::shared_ptr<IPkgEntryIteratorImpl> ZipPackage::GetEntryIterator(
    const std::shared_ptr<IPkgDirectory>& dir, const std::string& pattern) {
  CheckOpen();
  if (!pattern.empty()) ThrowPackageError(kErrNotImplemented);
  return std::make_shared<ZipPkgEntryIteratorImpl>(this, dir, pattern);
}

ZipPackage::EntryHandle ZipPackage::MakeEntry(const std::shared_ptr<ZpCentralDirEntry>& record) {
  // An existing object wins over the record passed in, even if it is marked as removed or stands
  // for another record of the same name. Callers therefore check the state of the entry they get
  // back.
  auto found = entries_.find(record->GetName());
  if (found != entries_.end()) return found->second;
  EntryHandle handle = record->IsDirectory() ? Adopt(new ZipPkgDirectory(this, record))
                                             : Adopt(new ZipPkgFile(this, record));
  entries_.emplace(handle->Name(), handle);
  return handle;
}

// "mimetype" and package properties.

void ZipPackage::SetMimeType(const std::string& media_type) {
  CheckOpen();
  auto file = GetFile(kMimetype, false);
  file->SetCompressionMethod(kPkgMethodStored);
  // Cuts at the first NUL. When there is none, find returns npos, the largest size_t, and min
  // picks the full size. The view points into media_type, which outlives the write.
  const std::string_view text(media_type.data(), std::min(media_type.size(), media_type.find('\0')));
  // Declared, so that its header carries no ZIP64 field: readers find the
  // media type right after the name.
  file->SetSize(text.size());
  WriteAndClose(*file->OpenStream(kPkgModeOut, false), text);
}

std::string ZipPackage::GetMimeType() {
  CheckOpen();
  if (GetEntryType(kMimetype) != kPkgEntryFile) return std::string();
  return ReadMimetypeWord();
}

std::string ZipPackage::GetProperty(uint32_t key) {
  CheckOpen();
  if (key == PkgPropZipComment) return properties_.GetZipProperty("/", key, nullptr);
  return BasePackage::GetProperty(key);
}

void ZipPackage::SetProperty(uint32_t key, const std::string& value) {
  CheckOpen();
  if (key == PkgPropZipComment) {
    if (value.size() > kMaxComment) ThrowPackageError(kErrBadArgument);
    // Stored as a caller's change, not as a loaded value, so that it is dirty and CommitUpdate
    // writes the directory even if no entry changed.
    properties_.SetZipProperty("/", key, value, false);
    return;
  }
  BasePackage::SetProperty(key, value);
}

// Entry bookkeeping.

bool ZipPackage::IsPending(const ZipPkgEntry* entry) const {
  return pending_set_.count(entry) != 0;
}

// Inside an update the entry joins update_list_, outside it joins pending_. The sets keep each
// list free of duplicates and the vectors keep the order of registration, which matters because
// BeginRewrite looks for a repaired "mimetype" at the front of pending_.
void ZipPackage::RegisterChangedEntry(ZipPkgEntry* entry) {
  if (in_update_) {
    entry->SetInUpdateList(true);
    if (update_set_.insert(entry).second) {
      update_list_.push_back(MakeEntryHandle<ZipPkgEntry>(entry));
    }
    return;
  }
  modified_ = true;
  entry->SetModifiedFlag(true);
  if (pending_set_.insert(entry).second) pending_.push_back(MakeEntryHandle<ZipPkgEntry>(entry));
}

// Outside an update this only sets flags and does not queue the entry in pending_, unlike
// RegisterChangedEntry.
void ZipPackage::RegisterModifiedEntry(ZipPkgEntry* entry) {
  if (!in_update_) {
    modified_ = true;
    entry->SetModifiedFlag(true);
    return;
  }
  if (!entry->IsInUpdateList()) {
    entry->SetInUpdateList(true);
    if (update_set_.insert(entry).second) {
      update_list_.push_back(MakeEntryHandle<ZipPkgEntry>(entry));
    }
  }
}

void ZipPackage::UnregisterUpdateEntry(ZipPkgEntry* entry) {
  // The set answers first, so the list is searched only for an entry that is really in it.
  if (!entry->IsInUpdateList() || update_set_.erase(entry) == 0) return;
  auto it = std::find_if(update_list_.begin(), update_list_.end(),
                         [entry](const EntryHandle& e) { return e.get() == entry; });
  if (it != update_list_.end()) update_list_.erase(it);
}

void ZipPackage::NoteRemovedInUpdate(ZipPkgEntry* entry) {
  removed_in_update_.push_back(MakeEntryHandle<ZipPkgEntry>(entry));
}

void ZipPackage::RemoveEntry(const std::string& name) {
  auto found = entries_.find(name);
  if (in_update_) {
    // Inside an update only the new directory loses the record. current_dir_ keeps its own, which
    // lets an aborted or dropped update bring the entry back.
    if (update_dir_->RemoveEntry(name)) removed_in_place_ = true;
    if (found != entries_.end()) found->second->ForgetPendingRecord();
  } else {
    // Must come before the removal, because the date and time are answered from the record in
    // current_dir_.
    if (auto record = current_dir_->FindEntry(name)) KeepRecordProperties(*record);
    if (current_dir_->RemoveEntry(name)) removed_in_place_ = true;
    if (found != entries_.end()) found->second->ForgetCurrentRecord();
  }
}

// The update cycle.

void ZipPackage::StartUpdate(bool target_written) {
  // -1 means there is nothing to cut back. The length is noted only when the update appends to the
  // package's own seekable file; CutBackToBaseEnd later truncates to it.
  update_base_end_ = -1;
  if (update_target_ != nullptr && update_target_ == package_file_ && package_file_->CanSeek()) {
    package_file_->Seek(0, kPkgSeekEnd);
    update_base_end_ = package_file_->Tell();
  }
  update_dir_ = std::make_shared<ZpCentralDir>(true);
  in_update_ = true;
  direct_writer_ = nullptr;
  direct_entry_unfinished_ = false;
  removed_in_update_.clear();
  // Save passes true, which makes the commit write a directory even when nothing changed. The
  // other starts pass false.
  target_written_ = target_written;
  mimetype_in_place_ = false;
}

// Every entry reaches the target at most once per update: an entry changed
// outside an update is both modified in the directory and pending.
void ZipPackage::CommitOnce(ZipPkgEntry* entry) {
  // A pending record is the sign that the entry has already been placed in this update, so the
  // loops that start an update may meet the same entry twice.
  if (!entry->IsRemoved() && entry->PendingRecord() == nullptr) entry->Commit();
}

// Unchanged entries keep their data where it is; only their records move
// into the new directory.
void ZipPackage::CopyUnchangedRecords() {
  const auto records = current_dir_->GetEntries();
  for (const auto& record : records) {
    EntryHandle entry = MakeEntry(record);
    if (entry->IsRemoved()) continue;
    if (entry->IsModified()) {
      if (!saving_) CommitOnce(entry.get());
    } else if (entry->PendingRecord() == nullptr && entry->CurrentRecord() != nullptr) {
      // The new directory gets its own copy, so that changes to its records during the update
      // leave the committed record as it was.
      auto copy = std::make_shared<ZpCentralDirEntry>(*entry->CurrentRecord());
      entry->SetPendingRecord(copy);
      update_dir_->AddEntry(std::move(copy));
    }
  }
}

void ZipPackage::BeginUpdate() {
  CheckOpen();
  if (in_update_) ThrowPackageError(kErrUpdateInProgress);
  update_mode_ = open_mode_;
  update_target_ = package_file_;
  StartUpdate(false);
  CopyUnchangedRecords();
  // The loop runs over a copy and stays valid even if a commit changes pending_.
  const auto pending = pending_;
  for (const auto& entry : pending) CommitOnce(entry.get());
  // Taken last: if a commit above throws, the update is in progress without a snapshot, which is
  // why CommitUpdate asks IsSnapshotTaken first.
  properties_.BeginUpdate();
}

bool ZipPackage::IsPackageFileName(const std::shared_ptr<IPkgFSFileName>& name) const {
  if (name == nullptr || package_file_name_ == nullptr) return false;
  namespace fs = std::filesystem;
  const fs::path mine(package_file_name_->GetName());
  const fs::path theirs(name->GetName());
  std::error_code ec;
  // When both files exist, equivalent compares the files themselves and so sees through links and
  // different spellings. Otherwise only the resolved paths can be compared.
  if (fs::exists(theirs, ec) && fs::exists(mine, ec)) return fs::equivalent(mine, theirs, ec);
  return fs::weakly_canonical(mine, ec) == fs::weakly_canonical(theirs, ec);
}

void ZipPackage::BeginUpdateToFile(const std::shared_ptr<IPkgFSFileName>& name, uint32_t mode) {
  CheckOpen();
  if (in_update_) ThrowPackageError(kErrUpdateInProgress);
  if ((mode & kPkgModeOut) == 0) ThrowPackageError(kErrUpdateRequiresWrite);
  // Opening the package's own file for writing would truncate it while it
  // is still being read.
  if (IsPackageFileName(name)) ThrowPackageError(kErrBadArgument);
  std::shared_ptr<IPkgFSFile> target;
  try {
    target = file_system_->CreateFileBeside(name);
  } catch (const PackageException& e) {
    // kErrNotImplemented means that this file system cannot create a file beside the target. The
    // target is then opened directly under its own name; other errors go to the caller.
    if (e.GetErrorCode() != kErrNotImplemented) throw;
  }
  if (target != nullptr) {
    // Both names are kept until the commit moves the finished file to its final name. A non-null
    // separate_temp_ marks a file that still has to be moved or removed.
    separate_name_ = name;
    separate_temp_ = target->GetFileName();
  } else {
    target = file_system_->OpenFile(name, mode);
  }
  update_target_ = std::move(target);
  update_mode_ = mode;
  separate_target_ = true;
  BeginRewrite();
}

void ZipPackage::MoveSeparateTargetIntoPlace() {
  if (separate_temp_ == nullptr) return;
  update_target_->Flush();
  update_target_->Close();
  file_system_->MoveIntoPlace(separate_temp_, separate_name_);
  // Cleared before the reopening, so that if that throws, RemoveSeparateTemp does not go after a
  // file that has already been moved.
  separate_temp_.reset();
  // The package goes on in its new file, which already holds all it wrote.
  update_target_ = file_system_->ReopenFile(separate_name_, kPkgOpenReadWrite);
  separate_name_.reset();
}

void ZipPackage::RemoveSeparateTemp() {
  if (separate_temp_ == nullptr) return;
  update_target_.reset();  // closes it
  file_system_->RemoveFile(separate_temp_);
  separate_temp_.reset();
  separate_name_.reset();
}

void ZipPackage::BeginUpdateToPath(const std::string& path, uint32_t mode) {
  CheckOpen();
  BeginUpdateToFile(file_system_->MakeFileName(path), mode);
}

void ZipPackage::BeginRewrite() {
  StartUpdate(false);
  // A repaired package needs "mimetype" at the start of the new file, so it is committed before
  // all others. The loops below skip it because it then has a pending record.
  if (repair_) {
    if (pending_.empty() || pending_.front()->Name() != kMimetype ||
        pending_.front()->AsZipFile() == nullptr) {
      ThrowPackageError(kErrMissingMimetype);
    }
    CommitOnce(pending_.front().get());
  }
  const auto records = current_dir_->GetEntries();
  // The target is a different file, so unchanged entries are committed here as well instead of
  // only having their records copied.
  for (const auto& record : records) CommitOnce(MakeEntry(record).get());
  const auto pending = pending_;
  for (const auto& entry : pending) CommitOnce(entry.get());
  properties_.BeginUpdate();
}

void ZipPackage::Save() {
  CheckOpen();
  if (in_update_) ThrowPackageError(kErrUpdateInProgress);
  update_mode_ = open_mode_;
  update_target_ = package_file_;
  StartUpdate(true);
  saving_ = true;
  // Where the old directory began and the old file ended is noted before anything is appended;
  // CompactAfterSave works out the reusable space from these. On a file that cannot seek the end
  // stays 0, which turns compaction off.
  save_old_dir_offset_ = current_dir_->GetOffset();
  save_old_end_ = 0;
  if (package_file_->CanSeek()) {
    package_file_->Seek(0, kPkgSeekEnd);
    save_old_end_ = static_cast<uint64_t>(package_file_->Tell());
  }
  try {
    CopyUnchangedRecords();
    // New data goes after the old end; the space of the old directory is
    // taken back only once the new one stands (CompactAfterSave).
    const auto pending = pending_;
    for (const auto& entry : pending) CommitOnce(entry.get());
    properties_.BeginUpdate();
    CommitUpdate();
  } catch (...) {
    // Only the flag is reset. The update stays in progress, so the caller can still call
    // AbortUpdate.
    saving_ = false;
    throw;
  }
  saving_ = false;
}

void ZipPackage::WriteDirectory() {
  IPkgFSFile& target = *update_target_;
  // The directory goes behind the data, and the end record goes last because it states where the
  // directory lies.
  if (target.CanSeek()) target.Seek(0, kPkgSeekEnd);
  update_dir_->WriteEntries(target, properties_);
  update_dir_->WriteEndRecord(target, properties_);
  target.Flush();
}

void ZipPackage::CompactAfterSave() {
  IPkgFSFile& file = *update_target_;
  // Moving data means reading it back, so the file must be both seekable and open for reading. An
  // earlier compaction that failed also rules this out.
  if (!compaction_ok_ || !file.CanSeek() || (file.GetOpenMode() & kPkgModeIn) == 0 ||
      save_old_end_ == 0 ||
      save_old_dir_offset_ >= save_old_end_) {
    return;
  }
  // A damaged end record may place an empty directory inside the file's
  // first signature, which readers look for: it stays.
  if (save_old_dir_offset_ != 0 && save_old_dir_offset_ < kZpSignatureSize) return;
  file.Seek(0, kPkgSeekEnd);
  const uint64_t new_end = static_cast<uint64_t>(file.Tell());
  // With the old directory at 1000 and the old end at 1200, the gap is 200. New data up to 1300
  // and a new directory up to 1380 take 180 bytes, which fits. The data moves to 1000-1100, an
  // offset of 1200 becomes 1000, and the directory is written again from 1100, below the old end
  // and clear of the copy at 1300.
  const uint64_t gap = save_old_end_ - save_old_dir_offset_;
  // Only when everything new fits into the space of the old directory: the
  // directory at the file's end then stays intact until the cut, so a
  // failure on the way leaves a valid file.
  if (new_end - save_old_end_ > gap) return;
  // The space is free only when no kept entry has its data there: an
  // archive may store data after its directory.
  for (const auto& record : update_dir_->GetEntries()) {
    const uint64_t offset = record->GetLocalHeaderOffset();
    if (offset >= save_old_dir_offset_ && offset < save_old_end_) return;
  }
  // The new directory starts where the new data ends. The value is read before the directory is
  // written a second time at another place.
  const uint64_t data_end = update_dir_->GetOffset();
  std::vector<std::pair<ZpCentralDirEntry*, uint64_t>> moved;
  try {
    std::vector<char> block(64 * 1024);
    for (uint64_t from = save_old_end_; from < data_end;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), data_end - from));
      ZpSeekTo(file, from, kErrReadingFile);
      ZpReadExact(file, block.data(), n, kErrReadingFile);
      ZpSeekTo(file, from - gap, kErrWritingFile);
      ZpWriteAll(file, block.data(), n);
      from += n;
    }
    for (const auto& record : update_dir_->GetEntries()) {
      const uint64_t offset = record->GetLocalHeaderOffset();
      if (offset < save_old_end_) continue;
      // The old offsets are remembered so that a failure can restore them; the data at the higher
      // offsets has not been overwritten.
      moved.emplace_back(record.get(), offset);
      record->SetLocalHeaderOffset(offset - gap);
    }
    ZpSeekTo(file, data_end - gap, kErrWritingFile);
    update_dir_->WriteEntries(file, properties_);
    update_dir_->WriteEndRecord(file, properties_);
    file.Flush();
    // The cut comes last, after the flush, since it removes the directory that was valid until
    // now.
    file.Truncate(file.Tell());
  } catch (const PackageException&) {
    // The directory written first still stands at the end of the file. The
    // directory's own offset may be off now, so later saves only append.
    for (const auto& [record, offset] : moved) record->SetLocalHeaderOffset(offset);
    compaction_ok_ = false;
  }
}

void ZipPackage::CommitUpdate() {
  CheckOpen();
  if (!in_update_) ThrowPackageError(kErrUpdateNotInProgress);
  // Until the directory stands, a failure leaves the update in progress and
  // its snapshot of the properties in place, so that the caller can abort.
  if (properties_.IsSnapshotTaken()) properties_.Save();
  if (direct_writer_ != nullptr) direct_writer_->CloseAllStreams();
  // A directory listing a half-written entry would pass for a good package;
  // only an abort ends such an update.
  if (direct_entry_unfinished_) ThrowPackageError(kErrWritingFile);
  // A copy, as the commits may register or unregister entries while the loop runs.
  const auto update_list = update_list_;
  for (const auto& entry : update_list) {
    if (!entry->IsRemoved()) entry->Commit();
  }
  // Removals and changed record fields must reach the file even when no
  // entry data was written.
  if (!target_written_ && (removed_in_place_ || properties_.HasDirtyZipProperties())) {
    target_written_ = true;
  }
  const bool write = target_written_ && update_target_ != nullptr;
  if (write) {
    WriteDirectory();
    MoveSeparateTargetIntoPlace();
  }
  // Cleared only once the directory is written and a separate file is in place; an error before
  // this point leaves an update that can be aborted.
  in_update_ = false;
  if (properties_.IsSnapshotTaken()) properties_.CommitUpdate();
  if (write) {
    if (saving_) CompactAfterSave();
    AcceptCommit();
  } else {
    DropUpdate();
  }
  separate_target_ = false;
}

void ZipPackage::AcceptCommit() {
  modified_ = false;
  package_file_ = std::move(update_target_);
  update_target_.reset();
  package_file_name_ = package_file_->GetFileName();
  open_mode_ = update_mode_;
  // Has to run before current_dir_ is replaced, because KeepRecordProperties gets the date and
  // time through it. Records that the new directory no longer lists would otherwise take these
  // values with them.
  for (const auto& record : current_dir_->GetEntries()) {
    if (update_dir_->FindEntry(record->GetName()) == nullptr) KeepRecordProperties(*record);
  }
  current_dir_ = std::move(update_dir_);
  update_dir_.reset();
  pending_.clear();
  pending_set_.clear();
  removed_in_update_.clear();
  update_list_.clear();
  update_set_.clear();
  // Objects marked as removed leave the table now that their removal is in the file; the others
  // take over what the update prepared.
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second->IsRemoved()) {
      it = entries_.erase(it);
    } else {
      it->second->AcceptUpdate();
      ++it;
    }
  }
  properties_.ClearZipDirty();
  removed_in_place_ = false;
  repair_ = false;
}

// Committed entries removed inside an update that ends without reaching
// its target are whole again (an entry since replaced is not).
void ZipPackage::GiveBackRemovals() {
  for (auto& entry : removed_in_update_) {
    auto found = entries_.find(entry->Name());
    if (entry->IsRemoved() && entry->CurrentRecord() != nullptr && found != entries_.end() &&
        found->second == entry) {
      entry->UndoRemoval();
    }
  }
  removed_in_update_.clear();
}

// Nothing reached the target: the package stays as it was, and entries
// forget the records the update had prepared for them.
void ZipPackage::DropUpdate() {
  RemoveSeparateTemp();
  for (auto& [name, entry] : entries_) entry->DiscardUpdate();
  // A pending entry may no longer be in the table, so the list is walked as well. It is not
  // cleared: its changes have not reached a file and are committed by the next update.
  for (auto& entry : pending_) entry->DiscardUpdate();
  GiveBackRemovals();
  update_list_.clear();
  update_set_.clear();
  update_dir_.reset();
  update_target_.reset();
}

// What an aborted update appended to the package's own file would hide its
// end record from readers that look for it only near the end.
void ZipPackage::CutBackToBaseEnd() {
  // Acts only on the package's own file; a separate target is dealt with by RemoveSeparateTemp.
  if (update_base_end_ < 0 || update_target_ != package_file_) return;
  try {
    package_file_->Flush();
    package_file_->Seek(0, kPkgSeekEnd);
    if (package_file_->Tell() > update_base_end_) package_file_->Truncate(update_base_end_);
  } catch (const PackageException&) {
    // The old directory still stands before what was appended.
  }
  update_base_end_ = -1;
}

void ZipPackage::AbortUpdate() {
  CheckOpen();
  if (!in_update_) ThrowPackageError(kErrUpdateNotInProgress);
  // Streams are closed before the file is cut back, so that nothing they still hold is written
  // behind the cut. Errors are ignored because this data is being discarded.
  if (direct_writer_ != nullptr) {
    try {
      direct_writer_->CloseAllStreams();
    } catch (...) {
    }
    direct_writer_ = nullptr;
  }
  in_update_ = false;
  separate_target_ = false;
  CutBackToBaseEnd();
  RemoveSeparateTemp();
  for (const auto& entry : update_list_) {
    // A pending entry was changed before the update began, so its object has to survive the abort.
    if (IsPending(entry.get())) continue;
    auto found = entries_.find(entry->Name());
    if (found != entries_.end() && found->second == entry) {
      entry->DiscardUpdate();
      // Dropping the object makes the next lookup build a new one from the committed record, if
      // there is one.
      entries_.erase(found);
    }
  }
  for (auto it = entries_.begin(); it != entries_.end();) {
    ZipPkgEntry& entry = *it->second;
    // Evaluated before DiscardUpdate, which makes the entry forget its pending record. A pending
    // record without a current one means that the entry exists only through this update.
    const bool made_in_update = entry.PendingRecord() != nullptr && entry.CurrentRecord() == nullptr;
    entry.DiscardUpdate();
    if (made_in_update && !IsPending(&entry)) {
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& entry : pending_) entry->DiscardUpdate();
  GiveBackRemovals();
  update_list_.clear();
  update_set_.clear();
  update_dir_.reset();
  update_target_.reset();
  direct_entry_unfinished_ = false;
  properties_.AbortUpdate();
}

void ZipPackage::SaveAsFile(const std::shared_ptr<IPkgFSFileName>& name, uint32_t mode) {
  // If the commit fails before the directory stands, the update is left in progress for the caller
  // to abort.
  BeginUpdateToFile(name, mode);
  CommitUpdate();
}

void ZipPackage::SaveAsPath(const std::string& path, uint32_t mode) {
  CheckOpen();
  SaveAsFile(file_system_->MakeFileName(path), mode);
}

void ZipPackage::Close() { DoClose(); }

void ZipPackage::DoClose() {
  CheckOpen();
  // Moved rather than dropped, for FindRecordProperty; from here on lookups through current_dir_
  // find null.
  closed_dir_ = std::move(current_dir_);
  for (auto& [name, entry] : entries_) {
    if (ZipPkgFile* file = entry->AsZipFile()) {
      // Each file has its own try block, so that one failing stream does not keep the others open.
      try {
        file->CloseAllStreams();
      } catch (...) {
      }
    }
  }
  // The update stays as it is, but its bytes leave the package's own file,
  // and the file it wrote beside another goes.
  if (in_update_) {
    CutBackToBaseEnd();
    RemoveSeparateTemp();
  }
  open_ = false;
  // The member is emptied before Close runs, so even if closing throws, the package is already
  // marked closed and no longer holds the file.
  std::shared_ptr<IPkgFSFile> file = std::move(package_file_);
  package_file_.reset();
  if (file != nullptr) file->Close();
}

}  // namespace pkg::zip
