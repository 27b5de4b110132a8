#include "platform/tqs/CoreFileUtils.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vendra::tqs {
namespace {


// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool HasSlashOrNul(const std::string& text) {
  return text.find('/') != std::string::npos || text.find('\0') != std::string::npos;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool CopyData(int from, int to) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t n = read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(to, buffer.data(), static_cast<size_t>(n))) return false;
  }
}

// The folder a file goes into, for creating a sibling of it.
std::string FolderOf(const TqFile& file) {
  if (file.HasParentPath()) return TqFile(file.GetParentPath()).GetUTF8Path();
  return file.GetPath().IsRelative() ? "." : "/";
}

// The second half of a move across file systems: a complete, synced copy
// appears at `to` in one rename, and only then is the source removed.
bool CopyAcross(const std::string& from, const TqFile& toFile) {
  Fd in(open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (in.get() < 0 || fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

  std::string temp = FolderOf(toFile) + "/.zebmove-XXXXXX";
  Fd out(mkostemp(temp.data(), O_CLOEXEC));
  if (out.get() < 0) return false;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  char codes[8];
  bool ok = CopyData(in.get(), out.get()) && fchmod(out.get(), st.st_mode & 07777) == 0;
  if (ok && fgetxattr(in.get(), kTypeCreatorXattr, codes, sizeof codes) == sizeof codes) {
    fsetxattr(out.get(), kTypeCreatorXattr, codes, sizeof codes, 0);  // best effort
  }
  ok = ok && futimens(out.get(), times) == 0 && fsync(out.get()) == 0;
  ok = close(out.release()) == 0 && ok;
  if (!ok || rename(temp.c_str(), toFile.GetUTF8Path().c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return unlink(from.c_str()) == 0;
}

// Removes everything inside the open folder `dirFd`, which it takes over.
// Entries are opened relative to their folder with O_NOFOLLOW, so a link
// swapped in meanwhile cannot lead the walk elsewhere.
bool RemoveContents(int dirFd) {
  DIR* dir = fdopendir(dirFd);
  if (dir == nullptr) {
    close(dirFd);
    return false;
  }
  std::vector<std::string> names;
  while (struct dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  int fd = dirfd(dir);
  bool ok = true;
  for (const std::string& name : names) {
    struct stat st;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = ok && errno == ENOENT;
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      ok = unlinkat(fd, name.c_str(), 0) == 0 && ok;
      continue;
    }
    int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) {
      ok = false;
      continue;
    }
    // A folder without owner write permission could not be emptied.
    if ((st.st_mode & S_IRWXU) != S_IRWXU) fchmod(child, (st.st_mode & 07777) | S_IRWXU);
    ok = RemoveContents(child) && unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 && ok;
  }
  closedir(dir);
  return ok;
}

}  // namespace

bool CoreFileUtils::CreateUniqueTempFile(const TqString& prefix, const TqString& suffix,
                                         TqFile& out) {
  std::string head = ToUTF8(prefix);
  std::string tail = ToUTF8(suffix);
  if (HasSlashOrNul(head) || HasSlashOrNul(tail)) return false;
  const char* tmpdir = getenv("TMPDIR");
  std::string folder = (tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : "/tmp";
  std::string name = folder + "/" + head + "XXXXXX" + tail;
  // mkostemps opens with O_CREAT | O_EXCL and mode 0600.
  int fd = mkostemps(name.data(), static_cast<int>(tail.size()), O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  out.SetPath(UTF8ToTqString(name));
  return true;
}

bool CoreFileUtils::MoveFileW(const TqFile& from, const TqFile& to, bool /*failIfExists*/) {
  if (!from.HasPath() || !to.HasPath()) return false;
  std::string source = from.GetUTF8Path();
  if (rename(source.c_str(), to.GetUTF8Path().c_str()) == 0) return true;
  return errno == EXDEV && CopyAcross(source, to);
}

bool CoreFileUtils::DeleteDirectory(const TqFile& folder, bool recursive) {
  if (!folder.HasPath()) return false;
  std::string path = folder.GetUTF8Path();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (recursive) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !RemoveContents(fd)) return false;
  }
  return rmdir(path.c_str()) == 0;
}

bool CoreFileUtils::PathsEquivalent(const TqFile& a, const TqFile& b, bool allowMissing) {
  if (!a.HasPath() || !b.HasPath()) return false;
  struct stat sa;
  struct stat sb;
  if (stat(a.GetUTF8Path().c_str(), &sa) == 0 && stat(b.GetUTF8Path().c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  return allowMissing && AbsolutePath(a) == AbsolutePath(b);
}

TqPath CoreFileUtils::AbsolutePath(const TqFile& file) {
  if (!file.HasPath()) return TqPath();
  if (!file.GetPath().IsRelative()) return file.GetPath().Normalized();
  std::string cwd(4096, '\0');
  while (getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return TqPath();
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(strlen(cwd.c_str()));
  // Joined as text, not with TqPath's join, so that ".." may climb here.
  TqString text = UTF8ToTqString(cwd);
  text.Append(u'/').Append(file.GetPath().GetPath(kTqPathPlatform));
  return TqPath(text, kTqPathPlatform).Normalized();
}

}  // namespace vendra::tqs
