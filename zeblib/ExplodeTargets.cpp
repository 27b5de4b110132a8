#include "zeblib/ExplodeTargets.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/tqs/CoreFileUtils.h"
#include "zeblib/FileStream.h"
#include "zeblib/PackageUtils.h"

namespace zeblib {
namespace {

using vendra::tqs::CoreFileUtils;

bool RealPath(const std::string& path, std::string& out) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return false;
  out = buffer;
  return true;
}

bool HasPrefixFolder(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  if (folder == "/") return !path.empty() && path[0] == '/';
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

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
  if (!RealPath(top_.GetUTF8Path(), top_real_)) top_real_.clear();
}

bool DestinationGuard::Inside(const TqFile& path) const {
  TqPath top = CoreFileUtils::AbsolutePath(top_);
  TqPath absolute = CoreFileUtils::AbsolutePath(path);
  if (top.Size() == 0 && top.IsRelative()) return false;
  if (!IsPrefixPath(top, absolute)) return false;
  if (top_real_.empty()) return false;
  // The deepest part of the path that exists decides where it really is.
  TqFile existing{absolute};
  struct stat st;
  while (existing.HasPath() && ::lstat(existing.GetUTF8Path().c_str(), &st) != 0) {
    if (!existing.HasParentPath()) return false;
    existing = TqFile(existing.GetParentPath());
  }
  std::string real;
  return RealPath(existing.GetUTF8Path(), real) && HasPrefixFolder(real, top_real_);
}

bool DestinationGuard::AdmitsFolder(const TqFile& folder) const { return Inside(folder); }

bool DestinationGuard::AdmitsFile(const TqFile& file) const {
  return IsPlainFileOrMissing(file) && file.HasParentPath() && Inside(TqFile(file.GetParentPath()));
}

bool DestinationGuard::IsPlainFileOrMissing(const TqFile& file) {
  struct stat st;
  if (!file.HasPath()) return false;
  if (::lstat(file.GetUTF8Path().c_str(), &st) != 0) return true;
  return S_ISREG(st.st_mode);
}

SmartPtr<OutputStream> OpenFileForWritingNoFollow(const TqFile& file) {
  if (!file.HasParentPath() || !TqFile(file.GetParentPath()).MakeDirectory(true)) return nullptr;
  // O_NONBLOCK keeps a FIFO planted at the name from blocking the open.
  int fd = ::open(file.GetUTF8Path().c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd, "wb");
  if (stream == nullptr) {
    ::close(fd);
    return nullptr;
  }
  return MakeSmart<FileOutputStream>(stream);
}

}  // namespace zeblib
