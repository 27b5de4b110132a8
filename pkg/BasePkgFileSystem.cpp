/*
 * Opens, creates, replaces and removes files by UTF-8 path. New private files, in the temporary
 * folder or beside a target, come from CreateExclusive, which tries names built from the process
 * id, a seed and a shared counter until one is free. To replace a file, a caller fills one from
 * CreateFileBeside and hands both names to MoveIntoPlace, which renames it over the target.
 */
#include "pkg/BasePkgFileSystem.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "pkg/BasePkgFSFile.h"
#include "pkg/PackageException.h"
#include "pkg/PkgMutualExclusion.h"
#include "pkg/Utf8ToWide.h"

namespace pkg {
namespace {

// As many tries as a 16-bit counter has values, so a lone caller tries each name once before
// giving up.
constexpr uint32_t kTempNameTries = 0x10000;

// Process id 1234 (0x04D2) gives 0xFB2E; an id whose low 16 bits are 0 gives 0, through the outer
// mask.
uint16_t FirstCounter(uint32_t process_id) {
  return static_cast<uint16_t>((0x10000 - (process_id & 0xFFFF)) & 0xFFFF);
}

// 0x1234 rotated by 4 is 0x4123. The cast drops the bits shifted above 16; bits must lie between 1
// and 15.
uint16_t RotateRight(uint16_t value, int bits) {
  return static_cast<uint16_t>((value >> bits) | (value << (16 - bits)));
}

}  // namespace

std::atomic<BasePkgFileSystem*> BasePkgFileSystem::instance_{nullptr};

BasePkgFileSystem* BasePkgFileSystem::GetInstance() {
  return PkgLazyInstance(instance_, PkgMutualExclusion::ForFileSystem(),
                         [] { return new BasePkgFileSystem(); });
}

std::string BasePkgFileSystem::GetTempDirectory() {
  const char* env = getenv("TMPDIR");
  std::string dir = env != nullptr && *env != '\0' ? env : "/tmp";
  try {
    // Called only for its check: it throws on a path it cannot convert. The empty result then
    // makes CreateTempFile fail with kErrCreatingTempFile.
    NativePath(dir);
  } catch (const PackageException&) {
    return "";
  }
  if (dir.back() != '/') dir.push_back('/');
  return dir;
}

uint16_t BasePkgFileSystem::MakeSeed(uint32_t process_id, uint32_t clock_value) {
  auto seed = static_cast<uint16_t>(FirstCounter(process_id) ^
                                    RotateRight(static_cast<uint16_t>(clock_value), 8));
  return seed == 0 ? 0xFFFF : seed;
}

BasePkgFileSystem::BasePkgFileSystem()
    : BasePkgFileSystem(static_cast<uint32_t>(getpid()), 0, GetTempDirectory()) {
  // Replaces the 0 passed above.
  name_seed_ = MakeSeed(process_id_, static_cast<uint32_t>(clock()));
}

BasePkgFileSystem::BasePkgFileSystem(uint32_t process_id, uint16_t seed,
                                     std::string temp_directory)
    : process_id_(process_id),
      name_counter_(FirstCounter(process_id)),
      name_seed_(seed),
      temp_directory_(std::move(temp_directory)) {}

BasePkgFileSystem::~BasePkgFileSystem() {
  BasePkgFileSystem* self = this;
  // Clears the shared pointer only if it points to this object, so destroying a separately made
  // file system leaves the process-wide one in place.
  instance_.compare_exchange_strong(self, nullptr);
}

std::shared_ptr<IPkgFSFile> BasePkgFileSystem::OpenFile(
    const std::shared_ptr<IPkgFSFileName>& name, uint32_t mode) {
  return std::make_shared<BasePkgFSFile>(this, name, mode);
}

std::shared_ptr<IPkgFSFile> BasePkgFileSystem::ReopenFile(
    const std::shared_ptr<IPkgFSFileName>& name, uint32_t mode) {
  return OpenFile(name, mode);
}

// With process id 1234, seed 0x00FF and counter 0xFB2E, the rotation gives 0xEFB2, the XOR 0xEF4D
// and the name "ucf004D2EF4D". Both steps are reversible, so different counters never share a
// name. The longest name has 15 characters.
std::string BasePkgFileSystem::TempName(uint16_t counter) const {
  char name[32];
  snprintf(name, sizeof name, "ucf%05X%04X", static_cast<unsigned>(process_id_),
           static_cast<unsigned>(name_seed_ ^ RotateRight(counter, 4)));
  return name;
}

std::string BasePkgFileSystem::NextTempName() const { return TempName(name_counter_.load()); }

FILE* BasePkgFileSystem::WrapDescriptor(int fd) { return fdopen(fd, "w+b"); }

std::shared_ptr<IPkgFSFile> BasePkgFileSystem::CreateTempFile() {
  return CreateExclusive(temp_directory_, "");
}

// For "/a/book.zip" the folder is "/a/" and the prefix ".book.zip.". Staying in the target's
// folder lets MoveIntoPlace use rename, which cannot cross file systems. A name ending in '/' has
// no base and is refused.
std::shared_ptr<IPkgFSFile> BasePkgFileSystem::CreateFileBeside(
    const std::shared_ptr<IPkgFSFileName>& name) {
  if (name == nullptr) ThrowPackageError(kErrBadArgument);
  const std::string target = name->GetName();
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
  const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1);
  if (base.empty()) ThrowPackageError(kErrBadArgument);
  return CreateExclusive(folder, "." + base + ".");
}

std::shared_ptr<IPkgFSFile> BasePkgFileSystem::CreateExclusive(const std::string& folder,
                                                               const std::string& prefix) {
  std::string path;
  int fd = -1;
  for (uint32_t tries = 0; tries < kTempNameTries && !folder.empty(); ++tries) {
    // The atomic increment gives threads different counters, and it wraps from 0xFFFF to 0.
    path = NativePath(folder + prefix + TempName(name_counter_.fetch_add(1)));
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) break;
    // Only a taken name is worth another try; other errors would most likely repeat.
    if (errno != EEXIST) ThrowRuntimeError(errno);
  }
  if (fd < 0) throw PackageIOException(kErrCreatingTempFile);
  FILE* stream = WrapDescriptor(fd);
  if (stream == nullptr) {
    int err = errno;
    close(fd);
    unlink(path.c_str());
    ThrowRuntimeError(err);
  }
  try {
    return std::make_shared<BasePkgFSFile>(this, MakeFileName(path), kPkgOpenReadWriteCreate,
                                           stream);
  } catch (...) {
    // No file object owns the stream yet, so it is closed here, which also closes the descriptor.
    fclose(stream);
    unlink(path.c_str());
    throw;
  }
}

namespace {

// The permissions a new file gets under the user's umask, read off a file
// made for the purpose beside `path`: asking for the umask itself would
// change it for every thread for a moment.
mode_t NewFilePermissions(const std::string& path) {
  // Under a umask of 022 the probe asks for 0666 and gets 0644. A file already at this path makes
  // the open fail, so nothing existing is touched or unlinked.
  const std::string probe = path + "~";
  int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) ThrowRuntimeError(errno);
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  const int err = errno;
  close(fd);
  unlink(probe.c_str());
  if (!known) ThrowRuntimeError(err);
  return st.st_mode & 0777;
}

}  // namespace

// Up to the rename the old target is untouched, so an earlier failure loses nothing there. The
// caller must have flushed its stream to the source first, as fsync only reaches data already
// handed to the system.
void BasePkgFileSystem::MoveIntoPlace(const std::shared_ptr<IPkgFSFileName>& from,
                                      const std::shared_ptr<IPkgFSFileName>& to) {
  if (from == nullptr || to == nullptr) ThrowPackageError(kErrBadArgument);
  const std::string source = NativePath(from->GetName());
  const std::string target = NativePath(to->GetName());
  struct stat old;
  // An existing regular file passes its permissions on. lstat does not follow links, so a symbolic
  // link counts as no regular file, and the rename replaces the link itself.
  const mode_t permissions = lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)
                                 ? old.st_mode & 07777
                                 : NewFilePermissions(source);
  int fd = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) ThrowRuntimeError(errno);
  // Synced before the rename, or a crash could leave the target's name on incomplete data.
  const bool ready = fchmod(fd, permissions) == 0 && fsync(fd) == 0;
  const int err = errno;
  close(fd);
  if (!ready) ThrowRuntimeError(err);
  if (rename(source.c_str(), target.c_str()) != 0) ThrowRuntimeError(errno);
}

// Best effort: a null name, a missing file or a failed unlink is ignored.
void BasePkgFileSystem::RemoveFile(const std::shared_ptr<IPkgFSFileName>& name) {
  if (name == nullptr) return;
  try {
    std::string path = NativePath(name->GetName());
    unlink(path.c_str());
  } catch (const PackageException&) {
    // A name that cannot be a file names nothing to remove.
  }
}

std::shared_ptr<IPkgFSFileName> BasePkgFileSystem::MakeFileName(const std::string& utf8_path) {
  return std::make_shared<BasePkgFSFileName>(this, utf8_path);
}

}  // namespace pkg
