/*
 * Moves a file entry's data between the archive, a temporary file and the update target.
 * OpenStream picks the route for writing: straight into a running update if no other stream does
 * so, else into the temporary file, with the entry registered for a later Commit. Commit opens
 * both ends through OpenStream and copies block by block. CloseStream completes the headers of
 * data written directly. The open_streams_ list links these steps: OpenStream adds to it,
 * CloseStream takes off it and CloseAllStreams empties it.
 */
#include "pkg/zip/ZipPkgFile.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "pkg/IPkgClientOptions.h"
#include "pkg/IPkgStream.h"
#include "pkg/PackageException.h"
#include "pkg/zip/ZipPackage.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "pkg/zip/ZipPkgStream.h"
#include "pkg/zip/ZpCentralDirEntry.h"
#include "pkg/zip/ZpFileIO.h"
#include "pkg/zip/ZpLocalFileEntry.h"

namespace pkg::zip {

namespace {

constexpr char kMimetype[] = "mimetype";
constexpr size_t kCommitBlock = 16384;

// These keys are kept as ZIP properties; GetProperty and SetProperty send the others to the XML
// properties.
bool IsZipKey(uint32_t key) {
  return key == PkgPropDosDate || key == PkgPropDosTime || key == PkgPropTypeCreator;
}

}  // namespace

ZipPkgFile::ZipPkgFile(ZipPackage* package, const std::string& name, bool must_exist)
    : ZipPkgEntry(package, name, kPkgEntryFile, must_exist), temp_(package->GetFileSystem()) {
  CheckName();
}

ZipPkgFile::ZipPkgFile(ZipPackage* package, std::shared_ptr<ZpCentralDirEntry> record)
    : ZipPkgEntry(package, std::move(record), kPkgEntryFile), temp_(package->GetFileSystem()) {}

ZipPkgFile::~ZipPkgFile() {
  // Streams still open hold a reference, so none is left here.
}

void ZipPkgFile::CheckName() const {
  if (path_.empty() || path_.back() == '/') ThrowPackageError(kErrBadArgument);
}

void ZipPkgFile::Remove() {
  ZipPackage* package = Package();
  if ((package->GetOption(kPkgOptConformance) & kPkgConformRepair) != 0 && path_ == kMimetype) {
    ThrowPackageError(kErrConformance);
  }
  // The stream writing straight into the update needs the entry's record
  // until it closes.
  if (package->DirectWriter() == this) ThrowPackageError(kErrIllegalState);
  // Inside an update of a package open for reading and writing, the current
  // record is still the current directory's until the commit, and an abort
  // gives the entry back: it keeps its size and checksum.
  const bool keepCurrent =
      package->InUpdate() && (package->GetOpenMode(true) & kPkgOpenReadWrite) == kPkgOpenReadWrite;
  MarkRemoved();
  // GetSize and GetCrc32 fall back to size_ and crc_ when a record holds 0, so both the records
  // and the entry's own copies must be zeroed for a removed entry to report 0.
  for (auto* record : {pending_record_.get(), keepCurrent ? nullptr : current_record_.get()}) {
    if (record == nullptr) continue;
    record->Header().crc32 = 0;
    record->SetUncompressedSize(0);
  }
  size_ = 0;
  crc_ = 0;
}

std::shared_ptr<IPkgFile> ZipPkgFile::AsFile() { return MakeEntryHandle<IPkgFile>(this); }

std::shared_ptr<IPkgDirectory> ZipPkgFile::AsDirectory() {
  ThrowPackageError(kErrUnsupportedOperation);
}

std::shared_ptr<IPkgStream> ZipPkgFile::OpenStream(uint32_t mode, bool raw) {
  ZipPackage* package = Package();
  // A closed package would take the data and never write it.
  if (!package->IsOpen()) ThrowPackageError(kErrIllegalState);
  if ((mode & (kPkgModeIn | kPkgModeOut)) == 0) ThrowPackageError(kErrBadArgument);
  std::unique_ptr<ZipPkgStream> stream;
  if ((mode & kPkgModeOut) == 0) {
    if ((package->GetOpenMode(true) & kPkgModeIn) == 0 && !temp_.Exists()) {
      ThrowPackageError(kErrOpenWriteOnly);
    }
    if (current_record_ == nullptr && !temp_.Exists()) ThrowPackageError(kErrEntryNotFound);
    stream = std::make_unique<ZipPkgStream>(this, mode, raw, false);
  } else {
    if ((mode & kPkgModeIn) != 0) ThrowPackageError(kErrNotImplemented);
    // With kPkgConformRepair the mimetype entry must be stored, and it cannot be opened for
    // writing again while the in-place mark, set further down by the first opening, stands.
    if ((package->GetOption(kPkgOptConformance) & kPkgConformRepair) != 0 &&
        path_ == kMimetype && (method_ != kPkgMethodStored || package->MimetypeInPlace())) {
      ThrowPackageError(kErrConformance);
    }
    if (current_record_ == nullptr || removed_) removed_ = false;
    if (package->InUpdate() && package->DirectWriter() == nullptr) {
      package->UnregisterUpdateEntry(this);
      // A raw write brings bytes that are already compressed, so the current record is reused to
      // keep the method, sizes and CRC-32 that describe them. This comes before the stream, whose
      // data follows the header.
      PrepareHeaders(raw);
      stream = std::make_unique<ZipPkgStream>(this, mode, raw, true);
      package->SetDirectWriter(this);
      package->SetTargetWritten();
    } else {
      if (modified_) {
        package->RegisterModifiedEntry(this);
      } else {
        package->RegisterChangedEntry(this);
      }
      if (temp_.Exists()) {
        temp_.SetCopy(false);
        std::shared_ptr<IPkgFSFile> file = temp_.GetFile(true);
        // Buffered bytes go out before the truncation, so they cannot turn up later in the emptied
        // file.
        file->Flush();
        file->Truncate(0);
      } else {
        temp_.Create(false);
      }
      // The raw request is not passed on: the temporary file holds plain data, and compression
      // waits for the commit.
      stream = std::make_unique<ZipPkgStream>(this, mode, false, false);
    }
    opened_for_writing_ = true;
    if (path_ == kMimetype) package->SetMimetypeInPlace(true);
  }
  // Listed only after construction succeeded, so a constructor that throws leaves no dangling
  // pointer in the list.
  open_streams_.push_back(stream.get());
  return std::shared_ptr<IPkgStream>(stream.release());
}

uint64_t ZipPkgFile::GetSize() const {
  const ZpCentralDirEntry* record =
      pending_record_ != nullptr ? pending_record_.get() : current_record_.get();
  // A zero in the record counts as not yet known. After SetSize(700) a record holding 0 gives 700,
  // while a record holding 512 gives 512.
  if (record == nullptr || record->GetUncompressedSize() == 0) return size_;
  return record->GetUncompressedSize();
}

uint64_t ZipPkgFile::GetCompressedSize() const {
  const ZpCentralDirEntry* record =
      pending_record_ != nullptr ? pending_record_.get() : current_record_.get();
  return record != nullptr ? record->GetCompressedSize() : 0;
}

uint32_t ZipPkgFile::GetCrc32() const {
  const ZpCentralDirEntry* record =
      pending_record_ != nullptr ? pending_record_.get() : current_record_.get();
  if (record == nullptr || record->Header().crc32 == 0) return crc_;
  return record->Header().crc32;
}

std::string ZipPkgFile::ResolvePath(const std::string& ref) const {
  const ZipPackageFactory& factory = *Package()->Factory();
  const char sep = factory.Separator();
  const size_t colon = ref.find(factory.SchemeMark());
  const size_t slash = ref.find(sep);
  // A scheme mark ahead of the first separator makes the reference absolute. With ':' and '/',
  // "mailto:someone" is returned untouched, but "img/a:1" is resolved as relative.
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return ref;
  if (ref.size() >= 2 && ref[0] == sep && ref[1] == sep) return ref;
  std::string resolved;
  if (!ref.empty() && ref[0] == sep) {
    resolved = ref;
  } else if (!ref.empty() && ref[0] == factory.FragmentMark()) {
    resolved = std::string(1, sep) + path_ + ref;
  } else {
    // For the entry "docs/index.xml" the reference "img/logo.png" becomes "/docs/img/logo.png"
    // before it is canonicalized; an entry at the top level has no directory part and adds
    // nothing.
    const size_t last = path_.rfind(sep);
    const std::string dir = last == std::string::npos ? std::string() : path_.substr(0, last + 1);
    resolved = std::string(1, sep) + dir + ref;
  }
  return factory.CanonicalizePath(resolved, true);
}

std::string ZipPkgFile::GetProperty(uint32_t key) const {
  PkgPropertyMgr& props = Package()->GetPropertyMgr();
  if (IsZipKey(key)) return props.GetZipProperty(path_, key, nullptr);
  return props.GetXmlProperty(path_, key);
}

void ZipPkgFile::SetProperty(uint32_t key, const std::string& value) {
  PkgPropertyMgr& props = Package()->GetPropertyMgr();
  if (IsZipKey(key)) {
    // PrepareHeaders reads the date and time when it builds the headers, so a change made after
    // writing began could miss them.
    if (opened_for_writing_) ThrowPackageError(kErrUnsupportedOperation);
    props.SetZipProperty(path_, key, value, false);
    return;
  }
  props.SetXmlProperty(path_, key, value, false);
}

void ZipPkgFile::Commit() {
  const bool unchanged = !modified_ && !in_update_list_;
  // The data comes from the archive or the temporary file, whose sizes are
  // known.
  size_declared_ = true;
  std::shared_ptr<IPkgStream> out = OpenStream(kPkgModeOut, unchanged);
  if (current_record_ != nullptr || temp_.Exists()) {
    // Both ends take the same raw setting. An unchanged entry passes through compressed; with only
    // one end raw, its bytes would be compressed twice or stored inflated under the old record.
    std::shared_ptr<IPkgStream> in = OpenStream(kPkgModeIn, unchanged);
    std::vector<char> block(kCommitBlock);
    for (;;) {
      std::streamsize got = in->rdbuf()->sgetn(block.data(), kCommitBlock);
      if (got <= 0) break;
      if (out->rdbuf()->sputn(block.data(), got) != got) {
        // A failure to close the input is swallowed so that the write error is the one reported.
        try {
          in->Close();
        } catch (...) {
        }
        throw PackageIOException(kErrWritingFile);
      }
    }
    in->Close();
  }
  // The temporary file stays until the update is accepted, so an abort
  // loses nothing.
  in_update_list_ = false;
  out->Close();
}

void ZipPkgFile::AcceptUpdate() {
  ZipPkgEntry::AcceptUpdate();
  temp_.Remove();
}

void ZipPkgFile::CloseAllStreams() {
  std::exception_ptr failure;
  while (!open_streams_.empty()) {
    ZipPkgStream* stream = open_streams_.back();
    try {
      stream->Close();
    } catch (...) {
      // Close takes the stream off the list even when it fails; the others
      // are closed all the same.
      if (!failure) failure = std::current_exception();
    }
    // Guarantees progress: a stream that Close left on the list is dropped here, or the loop would
    // meet it again without end.
    if (!open_streams_.empty() && open_streams_.back() == stream) open_streams_.pop_back();
  }
  // Removed after the streams, which may still work on it, and before the rethrow, so a failed
  // close does not leave it behind.
  temp_.Remove();
  if (failure) std::rethrow_exception(failure);
}

void ZipPkgFile::CopyDataToTempFile() {
  temp_.Create(true);
  {
    std::shared_ptr<IPkgStream> in = OpenStream(kPkgModeIn, false);
    auto block = std::make_unique_for_overwrite<char[]>(ZipPkgStreamData::kBlockSize);
    for (;;) {
      std::streamsize got = in->rdbuf()->sgetn(block.get(), ZipPkgStreamData::kBlockSize);
      if (got <= 0) break;
      temp_.GetFile(true)->Write(block.get(), static_cast<int32_t>(got));
    }
    temp_.GetFile(true)->Flush();
    in->Close();
  }
  temp_.SetCopy(false);
}

void ZipPkgFile::CloseStream(ZipPkgStream* stream) {
  // Runs last on both the normal and the failing path. Until then the list still counts this
  // stream, which is why a size of 1 below means that no other stream is open.
  auto leave = [this, stream] {
    auto it = std::find(open_streams_.begin(), open_streams_.end(), stream);
    if (it != open_streams_.end()) open_streams_.erase(it);
  };
  try {
    ZipPackage* package = Package();
    if (stream->IsDirect() && pending_record_ != nullptr) {
      if (package->DirectWriter() == this) package->SetDirectWriter(nullptr);
      // Cleared before UpdateFromCentral, which works from this record, so the local header is
      // brought up to date with the zero.
      if (package->GetOption(kPkgOptCrcPolicy) == kPkgCrcZeroed) pending_record_->Header().crc32 = 0;
      const std::shared_ptr<IPkgFSFile>& target = package->UpdateTarget();
      const bool seekable = target->CanSeek();
      const bool changed = pending_header_->UpdateFromCentral(!seekable, *pending_record_);
      if ((pending_header_->Header().flags & kZpFlagDataDescriptor) != 0) {
        // The descriptor must directly follow the data, wherever the target's position was left.
        if (seekable) ZpSeekTo(*target, stream->DataEnd(), kErrWritingFile);
        pending_header_->WriteDataDescriptor(*target);
      }
      if (changed && seekable) {
        // Going back to the header comes after the descriptor and leaves the target positioned
        // inside the file; PrepareHeaders seeks to the end again before the next entry.
        ZpSeekTo(*target, pending_record_->GetLocalHeaderOffset(), kErrWritingFile);
        pending_header_->RewriteSizes(*target);
      }
    }
    // Other streams of this entry may still work on the temporary file.
    if (temp_.IsOpen() && open_streams_.size() <= 1) temp_.Close();
  } catch (...) {
    leave();
    throw;
  }
  leave();
}

}  // namespace pkg::zip
