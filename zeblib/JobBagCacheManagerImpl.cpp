#include "zeblib/JobBagCacheManagerImpl.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>

#include "platform/win/WinCalls.h"
#include "zeblib/JobBagCacheXMLHandler.h"
#include "zeblib/RollbackGuard.h"
#include "zeblib/StreamFactories.h"
#include "zeblib/XMLWriter.h"

namespace zeblib {
namespace {

JobBagCacheManager* g_instance = nullptr;

// An output stream over a file descriptor whose close is checked, so that a
// cache file is renamed into place only when every byte reached the disk.
class CheckedFileOutputStream : public OutputStream {
 public:
  explicit CheckedFileOutputStream(int fd) : fd_(fd) {}
  ~CheckedFileOutputStream() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool Seek(int32_t, uint32_t) override { return false; }
  int32_t Tell() override { return -1; }
  uint32_t Write(const void* buffer, uint32_t count) override {
    const char* bytes = static_cast<const char*>(buffer);
    uint32_t done = 0;
    while (fd_ >= 0 && done < count) {
      ssize_t n = ::write(fd_, bytes + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<uint32_t>(n);
    }
    return done;
  }
  // Flushes to the disk and closes; false when either fails.
  bool Close() {
    bool ok = ::fsync(fd_) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    return ok;
  }

 private:
  int fd_;
};

// XML cannot carry these even as character references; the writer would
// drop them, and the path read back would name another folder.
bool CanBeWritten(const TqString& text) {
  for (char16_t unit : text.Units()) {
    if ((unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r') || unit == 0xFFFE || unit == 0xFFFF) {
      return false;
    }
  }
  return true;
}

uint64_t ModificationTime(const TqFile& file) {
  uint64_t time = 0;
  file.GetAttribute(vendra::tqs::TqTimeAttribute::kModified, time);
  return time;
}

// Other processes notice a new version of the cache file only by a changed
// modification time, and two writes within one tick of the file-system clock
// would share one. So a new version is dated strictly after the one it
// replaces.
bool FollowsInTime(const std::string& next, const std::string& current) {
  struct stat now, before;
  if (::stat(current.c_str(), &before) != 0) return true;  // nothing to follow
  if (::stat(next.c_str(), &now) != 0) return false;
  auto later = [](const struct timespec& a, const struct timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
  };
  if (later(now.st_mtim, before.st_mtim)) return true;
  struct timespec times[2] = {before.st_mtim, before.st_mtim};
  times[1].tv_nsec += 1000;  // the smallest step every time format keeps
  if (times[1].tv_nsec >= 1000000000) {
    times[1].tv_nsec -= 1000000000;
    times[1].tv_sec += 1;
  }
  times[0] = times[1];
  return ::utimensat(AT_FDCWD, next.c_str(), times, 0) == 0;
}

}  // namespace

JobBagCacheManager* JobBagCacheManager::GetInstance() {
  if (g_instance == nullptr) {
    g_instance = new (std::nothrow) JobBagCacheManagerImpl(JobBagCacheManagerImpl::DefaultCacheFile());
  }
  return g_instance;
}

void JobBagCacheManager::DestroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

TqFile JobBagCacheManagerImpl::DefaultCacheFile() {
  std::string folder;
  if (!win::GetAppDataFolder(folder, true)) return TqFile();
  TqFile file{vendra::tqs::UTF8ToTqString(folder)};
  for (const char* name : kCacheFolderNames) {
    file.AppendName(TqString(name));
    // The folder may already be there; anything else shows at the first write.
    ::mkdir(file.GetUTF8Path().c_str(), 0700);
  }
  file.AppendName(TqString(kCacheFileName));
  return file;
}

void JobBagCacheManagerImpl::ReloadIfChanged() {
  uint64_t time = ModificationTime(cache_file_);
  if (time == 0) {
    open_.clear();
    packaged_.clear();
    read_time_ = 0;
    return;
  }
  if (read_time_ != 0 && read_time_ == time) return;
  SmartPtr<InputStream> stream = CreateInputStreamForFile(cache_file_);
  SmartPtr<IXMLParser> parser = stream ? CreateXMLParser() : nullptr;
  if (!parser) return;
  open_.clear();
  packaged_.clear();
  JobBagCacheXMLHandler handler(&open_, &packaged_);
  if (parser->Parse(stream.Get(), &handler) && handler.RootSeen()) read_time_ = ModificationTime(cache_file_);
}

uint32_t JobBagCacheManagerImpl::GetOpenJobBagCount() {
  ReloadIfChanged();
  return static_cast<uint32_t>(open_.size());
}

bool JobBagCacheManagerImpl::GetOpenJobBag(uint32_t index, URI& package, TqFile& local) {
  ReloadIfChanged();
  if (index >= open_.size()) return false;
  package = open_[index].package;
  local = open_[index].local;
  return true;
}

bool JobBagCacheManagerImpl::FindOpenJobBag(const URI& package, TqFile* local) {
  ReloadIfChanged();
  for (const OpenJobBagEntry& entry : open_) {
    if (entry.package != package) continue;
    if (local) *local = entry.local;
    return true;
  }
  return false;
}

Result JobBagCacheManagerImpl::AddOpenJobBag(const URI& package, const TqFile& local) {
  ReloadIfChanged();
  for (const OpenJobBagEntry& entry : open_) {
    if (entry.package == package && entry.local == local) return kResultOk;
  }
  if (!CanBeWritten(local.GetPath(false))) return kResultFailed;
  open_.push_back(OpenJobBagEntry{package, local});
  RollbackGuard guard([this] { open_.pop_back(); });
  if (SaveCacheFile().Failed()) return kResultFailed;
  guard.Commit();
  return kResultOk;
}

Result JobBagCacheManagerImpl::RemoveOpenJobBag(const URI& package) {
  ReloadIfChanged();
  for (size_t index = 0; index < open_.size(); ++index) {
    if (open_[index].package != package) continue;
    OpenJobBagEntry removed = open_[index];
    open_.erase(open_.begin() + static_cast<ptrdiff_t>(index));
    RollbackGuard guard([&] { open_.insert(open_.begin() + static_cast<ptrdiff_t>(index), removed); });
    if (SaveCacheFile().Failed()) return kResultFailed;
    guard.Commit();
    return kResultOk;
  }
  return kResultFailed;
}

uint32_t JobBagCacheManagerImpl::GetPackagedJobBagCount() {
  ReloadIfChanged();
  return static_cast<uint32_t>(packaged_.size());
}

bool JobBagCacheManagerImpl::GetPackagedJobBag(uint32_t index, TqFile& local) {
  ReloadIfChanged();
  if (index >= packaged_.size()) return false;
  local = packaged_[index];
  return true;
}

Result JobBagCacheManagerImpl::AddPackagedJobBag(const TqFile& local) {
  ReloadIfChanged();
  for (const TqFile& entry : packaged_) {
    if (entry == local) return kResultOk;
  }
  if (!CanBeWritten(local.GetPath(false))) return kResultFailed;
  packaged_.push_back(local);
  RollbackGuard guard([this] { packaged_.pop_back(); });
  if (SaveCacheFile().Failed()) return kResultFailed;
  guard.Commit();
  return kResultOk;
}

Result JobBagCacheManagerImpl::WriteCacheFile(OutputStream* stream) {
  SmartPtr<IXMLWriter> writer = CreateXMLWriter(SmartPtr<OutputStream>(stream), kXMLEncodingUTF8);
  if (!writer) return kResultFailed;
  writer->WriteXMLDeclaration(TqString("1.0"), true);
  writer->StartElement(TqString("OpenJobBags"));
  writer->EndTag(false);
  writer->NewLine();
  for (const OpenJobBagEntry& entry : open_) {
    TqString package;
    entry.package.ToString(package);
    writer->StartElement(TqString("OpenJobBag"));
    writer->Space();
    writer->WriteAttribute(TqString("package"), package);
    writer->Space();
    writer->WriteAttribute(TqString("local"), entry.local.GetPath(false));
    writer->EndTag(true);
    writer->NewLine();
  }
  for (const TqFile& local : packaged_) {
    writer->StartElement(TqString("PackagedJobBag"));
    writer->Space();
    writer->WriteAttribute(TqString("local"), local.GetPath(false));
    writer->EndTag(true);
    writer->NewLine();
  }
  writer->EndElement(TqString("OpenJobBags"));
  writer->NewLine();
  return writer->Failed() ? kResultIOError : kResultOk;
}

Result JobBagCacheManagerImpl::SaveCacheFile() {
  if (!cache_file_.HasParentPath()) return kResultFailed;
  std::string target = cache_file_.GetUTF8Path();
  std::string temp = TqFile(cache_file_.GetParentPath()).GetUTF8Path() + "/." + kCacheFileName + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return kResultFailed;
  SmartPtr<CheckedFileOutputStream> stream = MakeSmart<CheckedFileOutputStream>(fd);
  bool ok = WriteCacheFile(stream.Get()).IsOk();
  ok = stream->Close() && ok;
  if (!ok || !FollowsInTime(temp, target) || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return kResultFailed;
  }
  read_time_ = ModificationTime(cache_file_);
  return kResultOk;
}

}  // namespace zeblib
