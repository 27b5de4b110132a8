// JobBagCacheManagerImpl: the one JobBagCacheManager, over the cache file.
//
// The file is never edited in place: a change is written whole into a
// temporary file beside it, every write and the close checked, and renamed
// over it, so a failed write leaves both the old file and the old lists.
// "local" paths read from the file are outside input: they decide which
// folder Package may delete, and that delete is guarded (see Package).
#ifndef ZEBLIB_JOBBAGCACHEMANAGERIMPL_H_
#define ZEBLIB_JOBBAGCACHEMANAGERIMPL_H_

#include <cstdint>
#include <vector>

#include "platform/tqs/TqFile.h"
#include "zeblib/JobBagCacheManager.h"
#include "zeblib/Result.h"
#include "zeblib/Stream.h"
#include "zeblib/URI.h"

namespace zeblib {

class PackageWriter;

struct OpenJobBagEntry {
  URI package;   // the packaged job bag
  vendra::tqs::TqFile local;  // the folder that holds its exploded copy
};

// The cache file's name and the folders, below the application-data folder,
// that hold it.
inline constexpr char kCacheFileName[] = "OpenJobBags.xml";
inline constexpr const char* kCacheFolderNames[] = {"Vendra", "Folvane", "Version 5.0", "JobBag Cache"};

class JobBagCacheManagerImpl : public JobBagCacheManager {
 public:
  // A cache over `cacheFile`; an empty file stands for "no application-data
  // folder": nothing is listed and every change fails.
  explicit JobBagCacheManagerImpl(const vendra::tqs::TqFile& cacheFile) : cache_file_(cacheFile) {}

  // The cache file under the application-data folder, whose folders are made
  // (mode 0700) on the way; empty when there is no such folder.
  static vendra::tqs::TqFile DefaultCacheFile();

  uint32_t GetOpenJobBagCount() override;
  bool GetOpenJobBag(uint32_t index, URI& package, vendra::tqs::TqFile& local) override;
  Result AddOpenJobBag(const URI& package, const vendra::tqs::TqFile& local) override;
  bool FindOpenJobBag(const URI& package, vendra::tqs::TqFile* local) override;
  Result ExplodeForEdit(JobBag* jobBag, const vendra::tqs::TqFile& destFolder, SmartPtr<JobBag>* out,
                        ExplodeLocationResolver* locationResolver, ExplodeConflictResolver* conflictResolver,
                        bool registerCopy) override;
  Result Package(JobBag* jobBag, const URI& destination, const PackageOptions& options,
                 PackageLocationResolver* resolver) override;
  uint32_t GetPackagedJobBagCount() override;
  bool GetPackagedJobBag(uint32_t index, vendra::tqs::TqFile& local) override;
  Result AddPackagedJobBag(const vendra::tqs::TqFile& local) override;

  // Rereads the file when its modification time differs from the read time.
  void ReloadIfChanged();
  // Forgets the first open entry with an equal package URI; kResultFailed
  // when there is none (nothing is written) or the file cannot be written.
  Result RemoveOpenJobBag(const URI& package);
  // The whole file, in its exact layout. kResultFailed for a null stream,
  // kResultIOError when a write came back short.
  Result WriteCacheFile(OutputStream* stream);

  const vendra::tqs::TqFile& GetCacheFile() const { return cache_file_; }

 protected:
  // The writer of a single-file package (options.ucf); the caller owns it.
  virtual PackageWriter* CreateFilePackageWriter();

 private:
  // Writes the lists into the cache file atomically and takes the new
  // modification time as the read time.
  Result SaveCacheFile();
  // Package's steps after the package is complete: the move into place (for
  // a single file), then forgetting and deleting the exploded copy.
  Result FinishPackage(JobBag* jobBag, const URI& destination, const PackageOptions& options);
  Result DeleteExplodedFolder(const vendra::tqs::TqFile& folder, const vendra::tqs::TqFile* registered,
                              const URI& destination, const URI& location);

  vendra::tqs::TqFile cache_file_;
  uint64_t read_time_ = 0;
  std::vector<OpenJobBagEntry> open_;
  std::vector<vendra::tqs::TqFile> packaged_;
};

}  // namespace zeblib

#endif  // ZEBLIB_JOBBAGCACHEMANAGERIMPL_H_
