#include "zeblib/DirectoryPackage.h"

#include <utility>
#include <vector>

#include "platform/tqs/CoreFileUtils.h"
#include "platform/win/WinCalls.h"
#include "zeblib/ExplodeTargets.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/StreamFactories.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;
using vendra::tqs::TqString;

namespace {

using vendra::tqs::CoreFileUtils;
using vendra::tqs::TqFileKind;
using vendra::tqs::TqOSTypeAttribute;
using vendra::tqs::TqTimeAttribute;

// A missing path, or a plain file or folder; links are no part of a package.
bool IsPlainOrMissing(const TqFile& file) {
  TqFileKind kind = CoreFileUtils::GetFileKind(file);
  return kind == TqFileKind::kMissing || kind == TqFileKind::kFile || kind == TqFileKind::kFolder;
}

// The file of an entry, or false for a path that could leave the folder: by
// its text, or on the disk through a link inside the folder (a manifest's
// asset text must not reach a file outside it). Links in the folder's own
// path are the caller's choice, resolved once into `guard` (made for the
// folder) when the folder first exists.
bool EntryFile(const TqFile& folder, DestinationGuard& guard, const TqPath& path, TqFile* file) {
  if (!folder.HasPath() || !IsUsableEntryPath(path)) return false;
  *file = TqFile(folder.GetPath() + path);
  if (!file->HasParentPath() || !IsPlainOrMissing(*file)) return false;
  if (!guard.IsResolved()) guard.Resolve();
  return guard.AdmitsFolder(TqFile(file->GetParentPath()));
}

// A file the library writes beside another and renames over it: a crash can
// leave one behind, and it is never one of the package's entries. Earlier
// versions named the manifest's ".Manifest.fvjb.<pid>.<n>".
bool IsOwnTemporaryName(const std::string& name) {
  if (CoreFileUtils::IsTempFileBesideName(vendra::tqs::UTF8ToTqString(name))) return true;
  const std::string manifest = vendra::tqs::ToUTF8(GetDefaultManifestPath().GetPath(vendra::tqs::kTqPathSlash));
  const std::string prefix = "." + manifest + ".";
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const size_t dot = name.find('.', prefix.size());
  auto digits = [&name](size_t from, size_t to) {
    return to > from && name.find_first_not_of("0123456789", from) >= to;
  };
  return dot != std::string::npos && digits(prefix.size(), dot) && digits(dot + 1, name.size());
}

// Stamps the file's modification time once the data is in: writing and
// closing the file would otherwise replace a time set beforehand.
class DatedFileOutputStream : public OutputStream {
 public:
  DatedFileOutputStream(SmartPtr<OutputStream> inner, TqFile file, uint64_t time)
      : inner_(std::move(inner)), file_(std::move(file)), time_(time) {}
  ~DatedFileOutputStream() override {
    inner_.Reset();  // closes the file
    file_.SetAttribute(TqTimeAttribute::kModified, time_);
  }

  bool Seek(int32_t offset, uint32_t origin) override { return inner_->Seek(offset, origin); }
  int32_t Tell() override { return inner_->Tell(); }
  uint32_t Write(const void* buffer, uint32_t count) override {
    return inner_->Write(buffer, count);
  }

 private:
  SmartPtr<OutputStream> inner_;
  TqFile file_;
  uint64_t time_;
};

}  // namespace

Result DirectoryPackageReader::Open(const URI& uri) {
  if (!uri.ToFile(folder_)) return kResultCannotResolve;
  guard_ = DestinationGuard(folder_);
  return kResultOk;
}

void DirectoryPackageReader::Enumerate(Enumerator& enumerator) const {
  EnumerateFolder(TqPath(), enumerator);
}

void DirectoryPackageReader::EnumerateFolder(const TqPath& relative,
                                             Enumerator& enumerator) const {
  TqString folder = (folder_.GetPath() + relative).GetPath(vendra::tqs::kTqPathPlatform);
  std::vector<win::DirectoryEntry> entries;
  if (folder.IsEmpty()) return;
  if (!win::ListDirectory(vendra::tqs::ToUTF8(folder), entries)) {
    // A folder that is there but cannot be read is no empty folder.
    if (CoreFileUtils::GetFileKind(TqFile(folder)) != TqFileKind::kMissing) enumerator.OnLeftOut(relative);
    return;
  }
  for (const win::DirectoryEntry& entry : entries) {
    TqPath child = relative;
    child.Append(vendra::tqs::TqPathComponent(vendra::tqs::UTF8ToTqString(entry.name)));
    if (entry.kind == win::EntryKind::kFolder) {
      EnumerateFolder(child, enumerator);
    } else if (entry.kind == win::EntryKind::kFile) {
      if (!IsOwnTemporaryName(entry.name)) enumerator.OnEntry(child);
    } else {
      // A link is not followed (it could lead out of the package), but a
      // copy without it is not whole.
      enumerator.OnLeftOut(child);
    }
  }
}

SmartPtr<InputStream> DirectoryPackageReader::OpenInputStream(const TqPath& path) {
  TqFile file;
  if (!EntryFile(folder_, guard_, path, &file)) return nullptr;
  return CreateInputStreamForFile(file);
}

Result DirectoryPackageReader::GetEntryInfo(const TqPath& path, EntryInfo* info) {
  TqFile file;
  if (!EntryFile(folder_, guard_, path, &file) || !file.Exists()) return kResultEntryNotFound;
  if (info == nullptr) return kResultOk;
  file.GetAttribute(TqTimeAttribute::kModified, info->time);
  uint32_t creator = 0;
  uint32_t type = 0;
  if (!file.GetAttributes(creator, type)) creator = type = 0;
  info->type = type;
  info->creator = creator;
  return kResultOk;
}

PackageUpdater* DirectoryPackageReader::CreateUpdater() {
  if (!folder_.HasPath()) return nullptr;
  return new DirectoryPackageWriter(folder_);
}

Result DirectoryPackageWriter::Create(const URI& uri, const vendra::tqs::TqString&) {
  if (folder_) return kResultFailed;
  folder_.emplace();
  if (!uri.ToFile(*folder_)) return kResultCannotResolve;
  guard_ = DestinationGuard(*folder_);
  return kResultOk;
}

bool DirectoryPackageWriter::ClashesOnDisk(const TqPath& path) {
  TqPath folder = folder_->GetPath();
  for (size_t i = 0; i < path.Size(); ++i) {
    const std::string key = TqFile(folder).GetUTF8Path();
    auto listed = listed_.find(key);
    if (listed == listed_.end()) {
      EntryNameSet names;
      std::vector<win::DirectoryEntry> entries;
      if (win::ListDirectory(key, entries)) {
        for (const win::DirectoryEntry& entry : entries) {
          static_cast<void>(names.Add(TqPath(vendra::tqs::TqPathComponent(vendra::tqs::UTF8ToTqString(entry.name)))));
        }
      }
      listed = listed_.emplace(key, std::move(names)).first;
    }
    const TqPath name(path.GetComponent(i));
    const TqPath there = listed->second.ClashOf(name);
    if (there.Size() == 0) return false;  // not on the disk: neither is anything below it
    if (!(there == name)) return true;
    folder.Append(path.GetComponent(i));
  }
  return false;
}

SmartPtr<OutputStream> DirectoryPackageWriter::OpenOutputStream(const TqPath& path, bool,
                                                                const EntryInfo* info) {
  TqFile target;
  // The folder must stand before the entry's place in it can be checked.
  if (!folder_ || !folder_->MakeDirectory(true) || !EntryFile(*folder_, guard_, path, &target)) return nullptr;
  if (ClashesOnDisk(path) || !written_.Add(path)) return nullptr;
  if (!target.Exists() && !target.MakeFile(true)) {
    written_.Remove(path);
    return nullptr;
  }
  if (info != nullptr) {
    if (info->type != 0) target.SetAttribute(TqOSTypeAttribute::kType, info->type);
    if (info->creator != 0) target.SetAttribute(TqOSTypeAttribute::kCreator, info->creator);
  }
  SmartPtr<OutputStream> stream = CreateOutputStreamForFile(target);
  // Time 0 means unknown: the file keeps the time of its writing.
  if (!stream || info == nullptr || info->time == 0) return stream;
  return MakeSmart<DatedFileOutputStream>(std::move(stream), target, info->time);
}

Result DirectoryPackageWriter::RemoveEntry(const TqPath& path) {
  TqFile file;
  if (!folder_ || !EntryFile(*folder_, guard_, path, &file)) return kResultFailed;
  if (!file.Exists() || !file.Delete()) return kResultFailed;
  written_.Remove(path);
  listed_.clear();  // the name left the disk
  return kResultOk;
}

Result DirectoryPackageWriter::Commit() {
  folder_.reset();
  guard_ = DestinationGuard(TqFile());
  written_.Clear();
  listed_.clear();
  return kResultOk;
}

}  // namespace zeblib
