#include "zeblib/ExplodeTargets.h"

#include "platform/tqs/CoreFileUtils.h"
#include "zeblib/FileStream.h"
#include "zeblib/PackageUtils.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqPath;

namespace {

using vendra::tqs::CoreFileUtils;
using vendra::tqs::TqFileKind;

bool IsPrefixPath(const TqPath& folder, const TqPath& path) {
  if (path.Size() < folder.Size()) return false;
  for (size_t i = 0; i < folder.Size(); ++i) {
    if (!(folder.GetComponent(i) == path.GetComponent(i))) return false;
  }
  return true;
}

}  // namespace

bool IsSafeEntryName(const TqPath& name) {
  return name.Size() == 1 && IsSafeRelativePath(name) && IsValidPackagePath(name);
}

bool IsSafeEntryPath(const TqPath& path) {
  if (path.Size() == 0 || !path.IsRelative()) return false;
  for (const auto& component : path) {
    if (!IsSafeEntryName(TqPath(component))) return false;
  }
  return true;
}

void DestinationGuard::Resolve() {
  if (!CoreFileUtils::ResolveLinks(top_, top_real_) || !CoreFileUtils::GetFileIdentity(top_real_, top_identity_)) {
    top_real_ = TqFile();
  }
}

bool DestinationGuard::Inside(const TqFile& path) const {
  TqPath top = CoreFileUtils::AbsolutePath(top_);
  TqPath absolute = CoreFileUtils::AbsolutePath(path);
  if (top.Size() == 0 && top.IsRelative()) return false;
  if (!IsPrefixPath(top, absolute)) return false;
  if (!top_real_.HasPath()) return false;
  // Resolving the whole path costs a call per component from the root, for
  // every file. Below the destination, whose text cannot climb, a path
  // without links stays inside; so while the destination is still the folder
  // resolved, only the components below it are looked at, and only a link
  // among them calls for the full resolution.
  vendra::tqs::TqFileIdentity identity;
  if (!CoreFileUtils::GetFileIdentity(top_, identity) || !(identity == top_identity_)) return false;
  TqPath walked = top;
  for (size_t i = top.Size(); i < absolute.Size(); ++i) {
    walked.Append(absolute.GetComponent(i));
    TqFileKind kind = CoreFileUtils::GetFileKind(TqFile(walked));
    if (kind == TqFileKind::kMissing) return true;  // nothing deeper exists
    if (kind == TqFileKind::kLink) return ResolvesInside(absolute);
  }
  return true;
}

bool DestinationGuard::ResolvesInside(const TqPath& absolute) const {
  // The deepest part of the path that exists decides where it really is.
  TqFile existing{absolute};
  while (existing.HasPath() && CoreFileUtils::GetFileKind(existing) == TqFileKind::kMissing) {
    if (!existing.HasParentPath()) return false;
    existing = TqFile(existing.GetParentPath());
  }
  TqFile real;
  return CoreFileUtils::ResolveLinks(existing, real) && IsPrefixPath(top_real_.GetPath(), real.GetPath());
}

bool DestinationGuard::AdmitsFolder(const TqFile& folder) const { return Inside(folder); }

bool DestinationGuard::AdmitsFile(const TqFile& file) const {
  return IsPlainFileOrMissing(file) && file.HasParentPath() && Inside(TqFile(file.GetParentPath()));
}

bool DestinationGuard::IsPlainFileOrMissing(const TqFile& file) {
  if (!file.HasPath()) return false;
  TqFileKind kind = CoreFileUtils::GetFileKind(file);
  return kind == TqFileKind::kMissing || kind == TqFileKind::kFile;
}

SmartPtr<OutputStream> OpenFileForWritingNoFollow(const TqFile& file) {
  if (!file.HasParentPath() || !TqFile(file.GetParentPath()).MakeDirectory(true)) return nullptr;
  std::FILE* stream = CoreFileUtils::OpenForWritingNoFollow(file);
  if (stream == nullptr) return nullptr;
  return MakeSmart<FileOutputStream>(stream);
}

}  // namespace zeblib
