/*
 * Carries an entry from its current record through an update. PrepareHeaders builds the pending
 * record and local header at the end of the update target, Commit writes the entry there, and
 * AcceptUpdate or DiscardUpdate settles whether the pending state replaces the current one.
 * MarkRemoved takes an entry out of the package at once or leaves it marked for the next update.
 * Directories go through the same cycle without data, with two flags for their existence before
 * and after the update.
 */
#include "pkg/zip/ZipPkgEntry.h"

#include <utility>

#include "pkg/IPkgClientOptions.h"
#include "pkg/PackageException.h"
#include "pkg/PkgHexStrings.h"
#include "pkg/zip/ZipPackage.h"
#include "pkg/zip/ZpCentralDir.h"
#include "pkg/zip/ZpCentralDirEntry.h"
#include "pkg/zip/ZpFileIO.h"
#include "pkg/zip/ZpLocalFileEntry.h"

namespace pkg::zip {

ZipPkgEntry::ZipPkgEntry(ZipPackage* package, const std::string& name, uint32_t type,
                         bool must_exist)
    : BasePkgEntry(package, name, type) {
  std::shared_ptr<ZpCentralDirEntry> record = package->FindCurrentRecord(name);
  if (record != nullptr) {
    TakeRecord(record);
    return;
  }
  if (must_exist) ThrowPackageError(kErrEntryNotFound);
  uint32_t method = package->GetDefaultCompressionMethod();
  method_ = method == 0xFFFFFFFF ? kPkgMethodDeflated : method;
}

ZipPkgEntry::ZipPkgEntry(ZipPackage* package, std::shared_ptr<ZpCentralDirEntry> record,
                         uint32_t type)
    : BasePkgEntry(package, record->GetName(), type) {
  TakeRecord(record);
}

ZipPkgEntry::~ZipPkgEntry() = default;

// The committed local header is read when first needed rather than here, so
// listing a large package reads only its central directory.
void ZipPkgEntry::TakeRecord(const std::shared_ptr<ZpCentralDirEntry>& record) {
  current_record_ = record;
  // A nonzero method collapses to deflate here, so a record with method 12 yields
  // kPkgMethodDeflated. The record itself keeps the 12, and PrepareHeaders(true) copies that
  // number along.
  method_ = record->Header().method != 0 ? kPkgMethodDeflated : kPkgMethodStored;
  size_ = record->GetUncompressedSize();
  crc_ = record->Header().crc32;
}

ZipPackage* ZipPkgEntry::Package() const { return static_cast<ZipPackage*>(Owner()); }

ZpLocalFileEntry& ZipPkgEntry::CommittedHeader() {
  if (committed_header_ == nullptr) {
    if (current_record_ == nullptr) ThrowPackageError(kErrEntryNotFound);
    committed_header_ = ZpLoadLocalHeader(*Package()->GetPackageFile(), *current_record_);
  }
  return *committed_header_;
}

uint64_t ZipPkgEntry::CommittedDataStart() {
  ZpLocalFileEntry& header = CommittedHeader();
  // The local header's own length is needed, since its extra field may differ from the central
  // one. With an offset of 1000 and a HeaderSize() of 38 the data starts at 1038. CommittedHeader
  // has already thrown if there is no current record.
  return current_record_->GetLocalHeaderOffset() + header.HeaderSize();
}

void ZipPkgEntry::SetPendingRecord(std::shared_ptr<ZpCentralDirEntry> record) {
  pending_record_ = std::move(record);
}

void ZipPkgEntry::MarkRemoved() {
  ZipPackage* package = Package();
  package->GetPropertyMgr().ForgetXmlProperties(path_);
  if ((package->GetOpenMode(true) & kPkgOpenReadWrite) == kPkgOpenReadWrite) {
    // Tested before removed_ and modified_ change below, so a second removal is not noted again,
    // and UndoRemoval later finds a current record to return to.
    if (package->InUpdate() && !removed_ && !modified_ && current_record_ != nullptr) {
      package->NoteRemovedInUpdate(this);
    }
    package->RemoveEntry(path_);
    modified_ = false;
  } else {
    // Data already written into this update stays in the new directory
    // unless its record leaves it now; nothing later would take it out.
    if (package->InUpdate() && pending_record_ != nullptr) package->RemoveEntry(path_);
    package->SetModified(true);
    modified_ = true;
  }
  removed_ = true;
}

void ZipPkgEntry::UndoRemoval() {
  removed_ = false;
  modified_ = false;
  // ZipPkgFile::Remove zeroed the entry's own copies, so they are read again from the record,
  // which that method leaves alone inside such an update.
  size_ = current_record_->GetUncompressedSize();
  crc_ = current_record_->Header().crc32;
}

void ZipPkgEntry::AcceptUpdate() {
  modified_ = false;
  if (pending_header_ != nullptr) committed_header_ = std::move(pending_header_);
  if (pending_record_ != nullptr) {
    current_record_ = std::move(pending_record_);
    pending_record_.reset();
    // The entry's own copies may be older than the write, so they follow the record that has just
    // become current.
    size_ = current_record_->GetUncompressedSize();
    crc_ = current_record_->Header().crc32;
  }
}

void ZipPkgEntry::DiscardUpdate() {
  pending_header_.reset();
  pending_record_.reset();
}

void ZipPkgEntry::PrepareHeaders(bool reuse) {
  ZipPackage* package = Package();
  reuse = reuse && current_record_ != nullptr;
  // A second write in one update replaces the first: the earlier record leaves the new directory,
  // so that the name is not listed twice.
  if (pending_record_ != nullptr) package->RemoveEntry(path_);

  auto record = std::make_shared<ZpCentralDirEntry>();
  if (reuse) {
    *record = *current_record_;
  } else {
    ZpCentralDirHeader& h = record->Header();
    h.version_made_by = kZpMadeByDefault;
    h.version_needed = kZpVersionDefault;
    h.flags = method_ == kPkgMethodDeflated ? kZpFlagNewDeflated : 0;
    h.method = static_cast<uint16_t>(method_);
    record->SetName(path_);
    record->SetUncompressedSize(size_);
    // Provisional, as the compressed length is unknown before the data is written: a size_ of 5000
    // puts 5000 in both fields.
    record->SetCompressedSize(size_);
  }

  const std::shared_ptr<IPkgFSFile>& target = package->UpdateTarget();
  const bool seekable = target->CanSeek();
  if (seekable) target->Seek(0, kPkgSeekEnd);
  // Replaces the offset that a copied record brought from the old file. A target that cannot seek
  // is taken at the position it reports.
  record->SetLocalHeaderOffset(static_cast<uint64_t>(target->Tell()));

  PkgPropertyMgr& props = package->GetPropertyMgr();
  package->UpdateDir().AddEntry(record);
  // The directory and the entry share this record, so the flags and dates set below through
  // central reach the directory too.
  pending_record_ = record;
  pending_header_ = std::make_unique<ZpLocalFileEntry>(*record, props);
  ZpCentralDirHeader& central = record->Header();
  ZpLocalFileHeader& local = pending_header_->Header();
  central.flags |= kZpFlagUtf8;
  local.flags |= kZpFlagUtf8;

  const uint32_t descriptor_option = package->GetOption(kPkgOptDataDescriptor);
  // kPkgDescriptorAlways and kPkgDescriptorNever decide alone; with another value the descriptor
  // is used when the target cannot seek, since the header cannot be revisited once the data is
  // known.
  const bool descriptor = descriptor_option == kPkgDescriptorAlways ||
                          (descriptor_option != kPkgDescriptorNever && !seekable);
  if (descriptor) {
    central.flags |= kZpFlagDataDescriptor;
    local.flags |= kZpFlagDataDescriptor;
  }
  if (!seekable && !descriptor) {
    local.uncompressed_size = ZpClamp32(record->GetUncompressedSize());
    local.compressed_size = ZpClamp32(record->GetCompressedSize());
  }
  const uint32_t crc_option = package->GetOption(kPkgOptCrcPolicy);
  if (!seekable && (crc_option == kPkgCrcDefault || crc_option == kPkgCrcInHeader)) {
    local.crc32 = crc_;
  }
  // Data of any size must find room for its sizes when the header is
  // rewritten; a header once written cannot grow a ZIP64 field.
  if (!reuse && seekable && !size_declared_ && type_ == kPkgEntryFile) {
    pending_header_->ReserveZip64();
  }
  size_declared_ = false;

  if (!reuse) {
    const uint32_t now = ZpGetDosDateTimeNow();
    if (path_ == "/") ThrowPackageError(kErrBadArgument);
    const IPkgHexStrings& hex = *BasePkgHexStrings::GetInstance();
    // The date is the upper half of the DOS stamp: 0x58216000 gives date 0x5821 and time 0x6000. A
    // stored property overrides its half; a half without one is recorded as the property.
    uint16_t date = static_cast<uint16_t>(now >> 16);
    uint16_t time = static_cast<uint16_t>(now);
    std::string date_text = props.GetZipProperty(path_, PkgPropDosDate, nullptr);
    if (!date_text.empty()) {
      hex.HexToUInt16(date_text, &date);
    } else {
      props.SetZipProperty(path_, PkgPropDosDate, hex.UInt16ToHex(date), true);
    }
    std::string time_text = props.GetZipProperty(path_, PkgPropDosTime, nullptr);
    if (!time_text.empty()) {
      hex.HexToUInt16(time_text, &time);
    } else {
      props.SetZipProperty(path_, PkgPropDosTime, hex.UInt16ToHex(time), true);
    }
    central.mod_date = local.mod_date = date;
    central.mod_time = local.mod_time = time;
  }
  if (type_ == kPkgEntryDirectory) central.external_attributes |= kZpDirectoryAttribute;
}

// Directories.

ZipPkgDirectory::ZipPkgDirectory(ZipPackage* package, const std::string& name, bool must_exist)
    : ZipPkgEntry(package, name, kPkgEntryDirectory, must_exist) {
  if (name.empty() || name.back() != '/') ThrowPackageError(kErrBadArgument);
  method_ = kPkgMethodStored;
  absent_ = absent_pending_ = current_record_ == nullptr;
}

ZipPkgDirectory::ZipPkgDirectory(ZipPackage* package, std::shared_ptr<ZpCentralDirEntry> record)
    : ZipPkgEntry(package, std::move(record), kPkgEntryDirectory) {}

ZipPkgDirectory::~ZipPkgDirectory() = default;

void ZipPkgDirectory::Remove() { MarkRemoved(); }

std::shared_ptr<IPkgFile> ZipPkgDirectory::AsFile() {
  ThrowPackageError(kErrUnsupportedOperation);
}

std::shared_ptr<IPkgDirectory> ZipPkgDirectory::AsDirectory() {
  return MakeEntryHandle<IPkgDirectory>(this);
}

void ZipPkgDirectory::Create() {
  ZipPackage* package = Package();
  if (!package->IsOpen()) ThrowPackageError(kErrIllegalState);
  // A new directory has both flags true and passes; a second Create finds absent_pending_ false
  // and fails, while a removed directory may be created again.
  if (!((absent_ && absent_pending_) || removed_)) ThrowPackageError(kErrDirectoryExists);
  absent_pending_ = false;
  removed_ = false;
  // A header written while a stream writes straight into the target would land among its data, so
  // the directory is then only registered.
  if (package->InUpdate() && package->DirectWriter() == nullptr) {
    package->UnregisterUpdateEntry(this);
    Commit();
  } else if (modified_) {
    package->RegisterModifiedEntry(this);
  } else {
    package->RegisterChangedEntry(this);
  }
}

void ZipPkgDirectory::Commit() {
  ZipPackage* package = Package();
  PrepareHeaders(!absent_);
  pending_record_->SetSizes(0, 0, pending_header_.get());
  const std::shared_ptr<IPkgFSFile>& target = package->UpdateTarget();
  if (target->CanSeek()) ZpSeekTo(*target, pending_record_->GetLocalHeaderOffset(), kErrWritingFile);
  pending_header_->Write(*target, package->GetPropertyMgr());
  // A directory has no data, but a descriptor announced in its header must
  // still follow it.
  if ((pending_header_->Header().flags & kZpFlagDataDescriptor) != 0) {
    pending_header_->UpdateFromCentral(!target->CanSeek(), *pending_record_);
    pending_header_->WriteDataDescriptor(*target);
  }
  if (package->InUpdate()) package->SetTargetWritten();
}

void ZipPkgDirectory::AcceptUpdate() {
  // Until here absent_ stays true, so a commit repeated after an abort still builds a new record.
  absent_ = absent_pending_;
  if (pending_record_ != nullptr) {
    current_record_ = std::move(pending_record_);
    pending_record_.reset();
  }
}

}  // namespace pkg::zip
