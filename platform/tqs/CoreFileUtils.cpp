#include "platform/tqs/CoreFileUtils.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vendra::tqs {
namespace {

constexpr char kTempBesideMarker[] = ".zeb-";
constexpr size_t kTempRandomLength = 6;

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

// The umask, read without changing it where the system tells it: setting
// and restoring it would race with other threads that create files.
mode_t CurrentUmask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned int mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  static std::mutex guard;
  std::lock_guard<std::mutex> lock(guard);
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

bool Later(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Readies the open temporary file `fd` to replace `target`: its permissions
// by the rule in the header, a modification time after the target's, and
// everything on the disk before the rename makes it visible.
bool PrepareReplacement(int fd, const std::string& target, TqNewFileMode mode) {
  struct stat old;
  bool existed = lstat(target.c_str(), &old) == 0;
  mode_t permissions = 0666 & ~CurrentUmask();
  if (mode == TqNewFileMode::kPrivate) {
    permissions = 0600;
  } else if (existed && S_ISREG(old.st_mode)) {
    permissions = old.st_mode & 07777;
  }
  if (fchmod(fd, permissions) != 0) return false;
  struct stat now;
  if (existed && stat(target.c_str(), &old) == 0) {
    if (fstat(fd, &now) != 0) return false;
    if (!Later(now.st_mtim, old.st_mtim)) {
      // Two writes within one tick of the file-system clock would share a
      // time; a microsecond is the smallest step every time format keeps.
      struct timespec times[2] = {old.st_mtim, old.st_mtim};
      times[1].tv_nsec += 1000;
      if (times[1].tv_nsec >= 1000000000) {
        times[1].tv_nsec -= 1000000000;
        times[1].tv_sec += 1;
      }
      times[0] = times[1];
      if (futimens(fd, times) != 0) return false;
    }
  }
  return fsync(fd) == 0;
}

// A new private file "." + name + ".zeb-XXXXXX" beside `file`, open for
// writing; -1 when it cannot be made. A name too long to take the marks is
// cut, at a character, so that the longest names can be replaced too.
int CreateBeside(const TqFile& file, std::string& path) {
  std::string name = ToUTF8(file.GetNameStr());
  if (name.empty() || HasSlashOrNul(name)) return -1;
  const size_t room = NAME_MAX - 1 - (sizeof kTempBesideMarker - 1) - kTempRandomLength;
  if (name.size() > room) {
    size_t cut = room;
    while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  path = FolderOf(file) + "/." + name + kTempBesideMarker + std::string(kTempRandomLength, 'X');
  return mkostemp(path.data(), O_CLOEXEC);  // O_CREAT | O_EXCL, mode 0600
}

// The second half of a move across file systems: a complete, synced copy
// appears at `to` in one rename, and only then is the source removed.
bool CopyAcross(const std::string& from, const TqFile& toFile) {
  Fd in(open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (in.get() < 0 || fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

  std::string temp;
  Fd out(CreateBeside(toFile, temp));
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

// Removes a temporary file on every way out but the one that keeps it.
class TempFileRemover {
 public:
  explicit TempFileRemover(std::string path) : path_(std::move(path)) {}
  ~TempFileRemover() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  TempFileRemover(const TempFileRemover&) = delete;
  TempFileRemover& operator=(const TempFileRemover&) = delete;
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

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

bool CoreFileUtils::ResolveLinks(const TqFile& file, TqFile& out) {
  if (!file.HasPath()) return false;
  char* real = realpath(file.GetUTF8Path().c_str(), nullptr);
  if (real == nullptr) return false;
  out = TqFile(UTF8ToTqString(real));
  free(real);
  return true;
}

bool CoreFileUtils::GetFileIdentity(const TqFile& file, TqFileIdentity& out) {
  struct stat st;
  if (!file.HasPath() || stat(file.GetUTF8Path().c_str(), &st) != 0) return false;
  out = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

TqFileKind CoreFileUtils::GetFileKind(const TqFile& file) {
  struct stat st;
  if (!file.HasPath() || lstat(file.GetUTF8Path().c_str(), &st) != 0) return TqFileKind::kMissing;
  if (S_ISREG(st.st_mode)) return TqFileKind::kFile;
  if (S_ISDIR(st.st_mode)) return TqFileKind::kFolder;
  if (S_ISLNK(st.st_mode)) return TqFileKind::kLink;
  return TqFileKind::kSpecial;
}

bool CoreFileUtils::MakePrivateFolder(const TqFile& folder) {
  if (!folder.HasPath()) return false;
  std::string path = folder.GetUTF8Path();
  struct stat st;
  return mkdir(path.c_str(), 0700) == 0 ||
         (errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

TqFile CoreFileUtils::UserHomeFolder() {
  const char* home = getenv("HOME");
  return home != nullptr ? TqFile(UTF8ToTqString(home)) : TqFile();
}

bool CoreFileUtils::UserDataFolder(bool create, TqFile& out) {
  const char* dataHome = getenv("XDG_DATA_HOME");
  std::string folder;
  if (dataHome != nullptr && dataHome[0] == '/') {
    folder = dataHome;
  } else {
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules ask.
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] != '/') return false;
    folder = std::string(home) + "/.local/share";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (create) {
    for (size_t slash = 1; slash != std::string::npos;) {
      slash = folder.find('/', slash + 1);
      std::string prefix = folder.substr(0, slash);
      if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  }
  out = TqFile(UTF8ToTqString(folder));
  return true;
}

std::FILE* CoreFileUtils::OpenForReading(const TqFile& file) {
  if (!file.HasPath()) return nullptr;
  OwnedFile handle(std::fopen(file.GetUTF8Path().c_str(), "rbe"));
  // A folder opens for reading here, then fails every read: refuse it.
  struct stat st;
  if (!handle || fstat(fileno(handle.get()), &st) != 0 || S_ISDIR(st.st_mode)) return nullptr;
  return handle.release();
}

std::FILE* CoreFileUtils::OpenForWritingNoFollow(const TqFile& file) {
  if (!file.HasPath()) return nullptr;
  // O_NONBLOCK keeps a FIFO planted at the name from blocking the open.
  Fd fd(open(file.GetUTF8Path().c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  struct stat st;
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd.get(), 0) != 0) {
    return nullptr;
  }
  std::FILE* stream = fdopen(fd.get(), "wb");
  if (stream != nullptr) fd.release();
  return stream;
}

bool CoreFileUtils::CreateTempFileBeside(const TqFile& file, TqFile& temp) {
  std::string path;
  Fd fd(CreateBeside(file, path));
  if (fd.get() < 0) return false;
  temp = TqFile(UTF8ToTqString(path));
  return true;
}

bool CoreFileUtils::IsTempFileBesideName(const TqString& name) {
  std::string text = ToUTF8(name);
  const size_t marker = sizeof kTempBesideMarker - 1;
  // "." + at least one character + marker + the random part.
  if (text.size() < 2 + marker + kTempRandomLength || text[0] != '.') return false;
  size_t at = text.size() - kTempRandomLength - marker;
  if (text.compare(at, marker, kTempBesideMarker) != 0) return false;
  for (size_t i = text.size() - kTempRandomLength; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

bool CoreFileUtils::MoveIntoPlace(const TqFile& temp, const TqFile& target, TqNewFileMode mode) {
  if (!temp.HasPath() || !target.HasPath()) return false;
  std::string from = temp.GetUTF8Path();
  std::string to = target.GetUTF8Path();
  {
    Fd fd(open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !PrepareReplacement(fd.get(), to, mode)) {
      return false;
    }
  }
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  // The copy takes the permissions and times just given to the source.
  return errno == EXDEV && CopyAcross(from, target);
}

bool CoreFileUtils::ReplaceFile(const TqFile& target, TqNewFileMode mode, bool followLink,
                                const std::function<bool(std::FILE*)>& write) {
  if (!target.HasPath() || !target.HasParentPath()) return false;
  TqFile place = target;
  TqFile real;
  if (followLink && ResolveLinks(target, real)) place = real;
  if (GetFileKind(place) == TqFileKind::kFolder) return false;
  std::string tempPath;
  Fd fd(CreateBeside(place, tempPath));
  if (fd.get() < 0) return false;
  TempFileRemover remover(tempPath);
  OwnedFile stream(fdopen(fd.get(), "wb"));
  if (!stream) return false;
  fd.release();
  // Unbuffered, so that a write the disk cannot take comes back short at once.
  std::setvbuf(stream.get(), nullptr, _IONBF, 0);
  std::string to = place.GetUTF8Path();
  bool ok = write(stream.get()) && std::fflush(stream.get()) == 0 && !std::ferror(stream.get()) &&
            PrepareReplacement(fileno(stream.get()), to, mode);
  ok = std::fclose(stream.release()) == 0 && ok;
  if (!ok || rename(tempPath.c_str(), to.c_str()) != 0) return false;
  remover.Keep();
  return true;
}

}  // namespace vendra::tqs
