#include "platform/tqs/TqFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vendra::tqs {
namespace {

constexpr size_t kTypeCreatorSize = 8;

uint32_t ReadBigEndian(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void WriteBigEndian(uint32_t v, unsigned char* p) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// The 8 stored bytes, or false when there are none.
bool ReadTypeCreator(const std::string& path, unsigned char (&bytes)[kTypeCreatorSize]) {
  ssize_t n = getxattr(path.c_str(), kTypeCreatorXattr, bytes, kTypeCreatorSize);
  return n == static_cast<ssize_t>(kTypeCreatorSize);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

TqString TqFile::GetPath(bool trailingSlash) const {
  TqString text = path_.GetPath(kTqPathPlatform);
  if (trailingSlash && !text.IsEmpty() && text.GetChar(text.UTF16Count() - 1) != u'/') {
    text.Append(u'/');
  }
  return text;
}

std::string TqFile::GetUTF8Path() const { return ToUTF8(path_.GetPath(kTqPathPlatform)); }

TqPathComponent TqFile::GetName() const {
  return path_.Size() == 0 ? TqPathComponent() : path_.GetComponent(path_.Size() - 1);
}

bool TqFile::AppendName(const TqString& name) {
  size_t before = path_.Size();
  path_.Append(TqPath(name, kTqPathPlatform));
  return path_.Size() > before;
}

bool TqFile::Exists() const {
  if (!HasPath()) return false;
  struct stat st;
  return lstat(GetUTF8Path().c_str(), &st) == 0;
}

bool TqFile::Delete() const {
  if (!HasPath()) return false;
  std::string path = GetUTF8Path();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  return (S_ISDIR(st.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str())) == 0;
}

bool TqFile::MakeDirectory(bool createParents) const {
  if (!HasPath()) return false;
  std::string path = GetUTF8Path();
  if (IsFolder(path)) return true;
  if (createParents && HasParentPath() && !TqFile(GetParentPath()).MakeDirectory(true)) {
    return false;
  }
  // Another process may have made it meanwhile; that is success too.
  return mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsFolder(path));
}

bool TqFile::MakeFile(bool createParents) const {
  if (!HasPath()) return false;
  if (createParents && HasParentPath() && !TqFile(GetParentPath()).MakeDirectory(true)) {
    return false;
  }
  std::string path = GetUTF8Path();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return regular;
}

bool TqFile::GetAttribute(TqBoolAttribute attribute, bool& value) const {
  struct stat st;
  if (!HasPath() || stat(GetUTF8Path().c_str(), &st) != 0) return false;
  switch (attribute) {
    case TqBoolAttribute::kFolder:
      value = S_ISDIR(st.st_mode);
      return true;
    case TqBoolAttribute::kReadOnly:
      value = (st.st_mode & S_IWUSR) == 0;
      return true;
  }
  return false;
}

bool TqFile::SetAttribute(TqBoolAttribute attribute, bool value) const {
  if (attribute != TqBoolAttribute::kReadOnly) return false;
  std::string path = GetUTF8Path();
  struct stat st;
  if (!HasPath() || stat(path.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  mode = value ? (mode & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH}) : (mode | S_IWUSR);
  return chmod(path.c_str(), mode) == 0;
}

bool TqFile::GetAttribute(TqTimeAttribute attribute, uint64_t& value) const {
  value = 0;
  struct stat st;
  if (attribute != TqTimeAttribute::kModified || !HasPath() ||
      stat(GetUTF8Path().c_str(), &st) != 0) {
    return false;
  }
  int64_t seconds = static_cast<int64_t>(st.st_mtim.tv_sec) + kFileTimeEpochOffsetSeconds;
  if (seconds < 0) return true;  // before 1601: the earliest FILETIME is 0
  value = static_cast<uint64_t>(seconds) * kFileTimeUnitsPerSecond +
          static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
  return true;
}

bool TqFile::SetAttribute(TqTimeAttribute attribute, uint64_t value) const {
  if (attribute != TqTimeAttribute::kModified || !HasPath()) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  if (value == 0) {
    // A zero FILETIME means "no change", as the original platform takes it.
    times[1] = times[0];
  } else {
    times[1].tv_sec = static_cast<time_t>(static_cast<int64_t>(value / kFileTimeUnitsPerSecond) -
                                          kFileTimeEpochOffsetSeconds);
    times[1].tv_nsec = static_cast<long>((value % kFileTimeUnitsPerSecond) * 100);
  }
  return utimensat(AT_FDCWD, GetUTF8Path().c_str(), times, 0) == 0;
}

bool TqFile::GetAttributes(uint32_t& creator, uint32_t& type) const {
  unsigned char bytes[kTypeCreatorSize];
  if (!HasPath() || !ReadTypeCreator(GetUTF8Path(), bytes)) return false;
  type = ReadBigEndian(bytes);
  creator = ReadBigEndian(bytes + 4);
  return true;
}

bool TqFile::SetAttributes(uint32_t creator, uint32_t type) const {
  if (!HasPath()) return false;
  unsigned char bytes[kTypeCreatorSize];
  WriteBigEndian(type, bytes);
  WriteBigEndian(creator, bytes + 4);
  return setxattr(GetUTF8Path().c_str(), kTypeCreatorXattr, bytes, kTypeCreatorSize, 0) == 0;
}

bool TqFile::SetAttribute(TqOSTypeAttribute attribute, uint32_t code) const {
  if (!HasPath() ||
      (attribute != TqOSTypeAttribute::kType && attribute != TqOSTypeAttribute::kCreator)) {
    return false;
  }
  std::string path = GetUTF8Path();
  unsigned char bytes[kTypeCreatorSize] = {};
  if (!ReadTypeCreator(path, bytes)) {
    for (unsigned char& b : bytes) b = 0;
  }
  WriteBigEndian(code, attribute == TqOSTypeAttribute::kType ? bytes : bytes + 4);
  return setxattr(path.c_str(), kTypeCreatorXattr, bytes, kTypeCreatorSize, 0) == 0;
}

}  // namespace vendra::tqs
