// JobBagCacheManager: the per-user registry of job bags exploded for editing
// ("open": a package URI paired with its local folder) and of local folders
// that were packaged, kept in "OpenJobBags.xml" under the user's
// application-data folder so that every process of the user shares it.
//
// One instance per process, made by the first GetInstance without a lock and
// deleted by DestroyInstance (at plug-in unload). The instance owns its lists;
// entries are copied in and out by value. Every operation first rereads the
// file when its modification time has changed, and every change rewrites the
// whole file at once. Not reference-counted and not thread-safe: one thread
// calls it at a time.
//
// ExplodeForEdit and Package move a job bag between its package and an
// exploded folder, creating and consuming cache entries as they go.
#ifndef ZEBLIB_JOBBAGCACHEMANAGER_H_
#define ZEBLIB_JOBBAGCACHEMANAGER_H_

#include <cstdint>

#include "platform/tqs/TqFile.h"
#include "zeblib/ExplodeResolvers.h"
#include "zeblib/PackageOptions.h"
#include "zeblib/Result.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/URI.h"

namespace zeblib {

class JobBag;

class JobBagCacheManager {
 public:
  // The process's instance, created on first use; null only without memory.
  static JobBagCacheManager* GetInstance();
  // Deletes the instance; a later GetInstance makes a new one that rereads
  // the file.
  static void DestroyInstance();

  JobBagCacheManager() = default;
  JobBagCacheManager(const JobBagCacheManager&) = delete;
  JobBagCacheManager& operator=(const JobBagCacheManager&) = delete;
  virtual ~JobBagCacheManager() = default;

  virtual uint32_t GetOpenJobBagCount() = 0;
  // False, and the outs untouched, for an index not below the count.
  virtual bool GetOpenJobBag(uint32_t index, URI& package, vendra::tqs::TqFile& local) = 0;
  // kResultOk also when the very pair is listed already (nothing is written);
  // kResultFailed when the file cannot be written, the lists then unchanged.
  virtual Result AddOpenJobBag(const URI& package, const vendra::tqs::TqFile& local) = 0;
  // The first entry whose package URI is equal; its folder goes to `local`.
  virtual bool FindOpenJobBag(const URI& package, vendra::tqs::TqFile* local) = 0;

  // Explodes the job bag's package into `destFolder` for editing, registers
  // the folder when `registerCopy` is set, and opens the exploded copy into
  // `out`. A job bag already registered is not exploded again: its registered
  // copy is opened and `destFolder` is not used.
  virtual Result ExplodeForEdit(JobBag* jobBag, const vendra::tqs::TqFile& destFolder, SmartPtr<JobBag>* out,
                                ExplodeLocationResolver* locationResolver,
                                ExplodeConflictResolver* conflictResolver, bool registerCopy) = 0;
  // Writes the job bag into a new package at `destination`: a folder, or one
  // file with `options.ucf`.
  virtual Result Package(JobBag* jobBag, const URI& destination, const PackageOptions& options,
                         PackageLocationResolver* resolver) = 0;

  virtual uint32_t GetPackagedJobBagCount() = 0;
  virtual bool GetPackagedJobBag(uint32_t index, vendra::tqs::TqFile& local) = 0;
  virtual Result AddPackagedJobBag(const vendra::tqs::TqFile& local) = 0;
};

}  // namespace zeblib

#endif  // ZEBLIB_JOBBAGCACHEMANAGER_H_
