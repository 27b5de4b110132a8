#include "zeblib/ZipPackageWriter.h"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "platform/tqs/CoreFileUtils.h"
#include "zeblib/DosDateTime.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/PackageReader.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/StreamFactories.h"
#include "zeblib/ZipPackageReader.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;

namespace {

// The part the writer and the updater share: each is a thin layer over an
// archive writer that turns the engine's exceptions into results.

SmartPtr<OutputStream> AddArchiveEntry(IZipFileWriter* archive, const TqPath& path, bool compress,
                                       const EntryInfo* info) {
  // The engine drops a drive letter ("x:a.txt" becomes "a.txt"): the name
  // checked must be the one stored.
  const std::string name = ZipEntryNameOf(path);
  if (MakeZipEntryName(name) != name) return nullptr;
  try {
    std::vector<uint8_t> extra;
    if (info != nullptr) MakeZipItExtraField(info->type, info->creator, extra);
    DosDateTime stamp = FileTimeToDosDateTimeOrNow(info != nullptr ? info->time : 0);
    return archive->AddSubStream(name, compress, &stamp, 0,
                                 extra.empty() ? nullptr : extra.data(),
                                 static_cast<uint16_t>(extra.size()), nullptr, 0);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// An entry under a name that no entry written before matches.
SmartPtr<OutputStream> AddEntry(IZipFileWriter* archive, EntryNameSet& names, const TqPath& path, bool compress,
                                const EntryInfo* info) {
  if (archive == nullptr || !IsUsableEntryPath(path) || !names.Add(path)) return nullptr;
  SmartPtr<OutputStream> stream = AddArchiveEntry(archive, path, compress, info);
  if (!stream) names.Remove(path);
  return stream;
}

void AbortArchive(IZipFileWriter* archive) {
  if (archive == nullptr) return;
  try {
    archive->Abort();
  } catch (const std::exception&) {
    // Nothing more can be given up.
  }
}

Result RemoveArchiveEntry(IZipFileWriter* archive, const TqPath& path) {
  if (archive == nullptr) return kResultFailed;
  try {
    return archive->RemoveEntry(ZipEntryNameOf(path));
  } catch (const std::exception&) {
    return kResultFailed;
  }
}

Result FinishArchive(IZipFileWriter& archive) {
  try {
    return archive.Finish();
  } catch (const std::exception&) {
    return kResultFailed;
  }
}

}  // namespace

ZipPackageWriter::ZipPackageWriter() : archive_(CreateZipFileWriter()) {}

Result ZipPackageWriter::Create(const URI& uri, const vendra::tqs::TqString& mimeType) {
  SmartPtr<OutputStream> stream = CreateOutputStreamForURI(uri);
  return Start(stream.Get(), mimeType);
}

Result ZipPackageWriter::Start(OutputStream* stream, const vendra::tqs::TqString& mimeType) {
  if (stream == nullptr || !archive_) return kResultNoStream;
  try {
    return archive_->Start(SmartPtr<OutputStream>(stream), vendra::tqs::ToUTF8(mimeType));
  } catch (const std::exception&) {
    return kResultNoStream;
  }
}

SmartPtr<OutputStream> ZipPackageWriter::OpenOutputStream(const TqPath& path, bool compress,
                                                          const EntryInfo* info) {
  return AddEntry(archive_.Get(), names_, path, compress, info);
}

void ZipPackageWriter::Abort() { AbortArchive(archive_.Get()); }

Result ZipPackageWriter::RemoveEntry(const TqPath& path) {
  Result removed = RemoveArchiveEntry(archive_.Get(), path);
  if (removed.IsOk()) names_.Remove(path);
  return removed;
}

Result ZipPackageWriter::Commit() { return archive_ ? FinishArchive(*archive_) : kResultFailed; }

ZipPackageUpdater::ZipPackageUpdater(const vendra::tqs::TqFile& temp, SmartPtr<IZipFileWriter> clone,
                                     const URI& package)
    : temp_(temp), clone_(std::move(clone)), package_(package) {}

ZipPackageUpdater::~ZipPackageUpdater() {
  try {
    clone_.Reset();  // closes the temporary file
    if (temp_.Exists()) temp_.Delete();
  } catch (...) {
    // Destruction never throws; at worst a temporary file stays behind.
  }
}

SmartPtr<OutputStream> ZipPackageUpdater::OpenOutputStream(const TqPath& path, bool compress,
                                                           const EntryInfo* info) {
  return AddEntry(clone_.Get(), names_, path, compress, info);
}

void ZipPackageUpdater::Abort() {
  AbortArchive(clone_.Get());
  // A commit after this would finish an archive without its entries and move
  // it over the package.
  clone_.Reset();
}

Result ZipPackageUpdater::RemoveEntry(const TqPath& path) {
  Result removed = RemoveArchiveEntry(clone_.Get(), path);
  if (removed.IsOk()) names_.Remove(path);
  return removed;
}

Result ZipPackageUpdater::Commit() {
  SmartPtr<IZipFileWriter> clone = std::move(clone_);
  if (!clone) return kResultFailed;
  if (Result finished = FinishArchive(*clone); finished.Failed()) return finished;
  clone.Reset();  // the archive is closed before it moves
  try {
    URI temp;
    if (!URI::FromFile(temp_, temp)) return kResultCannotResolve;
    // The temporary file is private; the package it replaces keeps who may
    // read and write it.
    TqFile file;
    if (!package_.ToFile(file)) return kResultFailed;
    return vendra::tqs::CoreFileUtils::MoveIntoPlace(temp_, file, vendra::tqs::TqNewFileMode::kUmask)
               ? kResultOk
               : kResultFailed;
  } catch (const std::exception&) {
    return kResultFailed;
  }
}

PackageWriter* CreateZipPackageWriter() { return new ZipPackageWriter(); }

PackageWriter* CreateZipPackageWriterForStream(OutputStream* stream,
                                               const vendra::tqs::TqString& mimeType) {
  try {
    auto writer = std::make_unique<ZipPackageWriter>();
    if (writer->Start(stream, mimeType).Failed()) return nullptr;
    return writer.release();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace zeblib
