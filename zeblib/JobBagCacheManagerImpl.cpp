/*
 * Keeps a list of exploded job bags and a list of packaged folders in step with one XML file that
 * other processes may rewrite. Queries and changes first pass through ReloadIfChanged, so they
 * work on what the file last held. A change edits the list in memory, saves both lists through
 * SaveCacheFile, and is undone by its RollbackGuard unless the save succeeds. The modification
 * time kept in read_time_ links the two directions: it spares a reread while the file stands
 * unchanged, the process's own writes included.
 */
#include "zeblib/JobBagCacheManagerImpl.h"

#include <cstdio>
#include <new>
#include <string>

#include "platform/tqs/CoreFileUtils.h"
#include "zeblib/FileStream.h"
#include "zeblib/JobBagCacheXMLHandler.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/RollbackGuard.h"
#include "zeblib/StreamFactories.h"
#include "zeblib/XMLWriter.h"

namespace zeblib {

using vendra::tqs::TqFile;
using vendra::tqs::TqString;

namespace {

JobBagCacheManager* g_instance = nullptr;

// XML cannot carry these even as character references; the writer would
// drop them, and the path read back would name another folder.
bool CanBeWritten(const TqString& text) {
  for (char16_t unit : text.Units()) {
    // Tab, line feed and carriage return pass, so a path holding 0x09 is accepted and one holding
    // 0x1F is refused.
    if ((unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r') || unit == 0xFFFE || unit == 0xFFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace

JobBagCacheManager* JobBagCacheManager::GetInstance() {
  if (g_instance == nullptr) {
    // A failed allocation leaves the pointer null, so the next call tries again.
    g_instance = new (std::nothrow) JobBagCacheManagerImpl(JobBagCacheManagerImpl::DefaultCacheFile());
  }
  return g_instance;
}

void JobBagCacheManager::DestroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

TqFile JobBagCacheManagerImpl::DefaultCacheFile() {
  TqFile file;
  if (!vendra::tqs::CoreFileUtils::UserDataFolder(true, file)) return TqFile();
  // The path grows by one name per pass, so each level is made private in turn, parents before
  // children.
  for (const char* name : kCacheFolderNames) {
    file.AppendName(TqString(name));
    // A folder that cannot be made shows at the first write.
    static_cast<void>(vendra::tqs::CoreFileUtils::MakePrivateFolder(file));
  }
  file.AppendName(TqString(kCacheFileName));
  return file;
}

void JobBagCacheManagerImpl::ReloadIfChanged() {
  uint64_t time = GetFileModificationTime(cache_file_);
  // Zero stands for a file that is missing or has no readable time. The lists are emptied to
  // match, and the zero read time makes a file that appears later be read.
  if (time == 0) {
    open_.clear();
    packaged_.clear();
    read_time_ = 0;
    return;
  }
  if (read_time_ != 0 && read_time_ == time) return;
  SmartPtr<InputStream> stream = CreateInputStreamForFile(cache_file_);
  SmartPtr<IXMLParser> parser = stream ? CreateXMLParser() : nullptr;
  // Without a stream or parser the old lists and read time stay, so the next operation tries
  // again.
  if (!parser) return;
  open_.clear();
  packaged_.clear();
  JobBagCacheXMLHandler handler(&open_, &packaged_);
  // The time is recorded only after a full parse that met the root element; otherwise the next
  // operation parses the file again.
  if (parser->Parse(stream.Get(), &handler) && handler.RootSeen()) read_time_ = GetFileModificationTime(cache_file_);
}

uint32_t JobBagCacheManagerImpl::GetOpenJobBagCount() {
  ReloadIfChanged();
  return static_cast<uint32_t>(open_.size());
}

bool JobBagCacheManagerImpl::GetOpenJobBag(uint32_t index, URI& package, TqFile& local) {
  ReloadIfChanged();
  // Checked after the reload, since another process may have shortened the list after the caller
  // asked for the count.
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
    // Only the exact pair counts as a duplicate. Adding P with folder A and then P with folder B
    // lists both; FindOpenJobBag answers A until RemoveOpenJobBag(P) drops that entry, and B after
    // that.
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
    // Copied before the erase, so a failed save can put the entry back at its old index; order
    // matters because lookups take the first match.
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
  // The root's tag stays open for the entries and is closed by EndElement below, so even empty
  // lists give a file with a root element.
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
  // The calls above go unchecked one by one; the writer is asked once, at the end, whether any of
  // them failed.
  return writer->Failed() ? kResultIOError : kResultOk;
}

Result JobBagCacheManagerImpl::SaveCacheFile() {
  // An empty cache file path ends here, which makes the calling change roll back.
  if (!cache_file_.HasParentPath()) return kResultFailed;
  // Private, as the folders that hold it: it lists what the user works on.
  bool saved = vendra::tqs::CoreFileUtils::ReplaceFile(
      cache_file_, vendra::tqs::TqNewFileMode::kPrivate, false, [this](std::FILE* handle) {
        // Borrowed, because ReplaceFile still has to sync and close the handle after this stream
        // is gone.
        SmartPtr<OutputStream> stream = MakeSmart<FileOutputStream>(handle, FileOwnership::kBorrowed);
        return WriteCacheFile(stream.Get()).IsOk();
      });
  if (!saved) return kResultFailed;
  // Taken after the replacement, so the next ReloadIfChanged does not parse what was just written.
  read_time_ = GetFileModificationTime(cache_file_);
  return kResultOk;
}

}  // namespace zeblib
