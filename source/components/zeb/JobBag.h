// JobBag: the IJobBag implementation on kJobBagBoss, a persistent host
// object over one library job bag and the access to its package.
//
// Its persistent data is the Initialize flags and URI, written so that
// reading them back never creates anything: a job bag made by a create
// flag is reopened with the matching open flag, and one that works on an
// exploded copy is reopened from the cache, at the URI it was opened with.
#ifndef SOURCE_COMPONENTS_ZEB_JOBBAG_H_
#define SOURCE_COMPONENTS_ZEB_JOBBAG_H_

#include <cstdint>

#include "source/components/zeb/IJobBag.h"
#include "zeblib/JobBag.h"

class JobBag final : public CQzUnknown<IJobBag> {
 public:
  explicit JobBag(IQzUnknown* boss) : CQzUnknown<IJobBag>(boss) {}

  bool16 Initialize(int32_t flags, const URI& uri) override;
  bool16 SetRole(const WideString& role) override;
  WideString GetRole() override;

  uint32_t GetAssetCount() override;
  bool16 GetAsset(uint32_t index, WideString& id, WideString& reference, WideString* userCategory) override;
  bool16 GetAssetFile(uint32_t index, WideString& id, FVFile& file, WideString* userCategory) override;
  bool16 SetAsset(uint32_t index, const WideString* id, const WideString* reference,
                  const WideString* userCategory) override;
  bool16 SetAssetFile(uint32_t index, const WideString* id, const FVFile* file,
                      const WideString* userCategory) override;
  bool16 AddAsset(const WideString& id, const WideString& reference, bool16 copy, const WideString& userCategory,
                  uint32_t* index) override;
  bool16 AddAssetFile(const WideString& id, const FVFile& file, bool16 copy, const WideString& userCategory,
                      uint32_t* index) override;
  bool16 RemoveAsset(uint32_t index, bool16 deleteFile) override;
  bool16 RemoveAssetById(const WideString& id, bool16 deleteFile) override;
  bool16 FindAssetById(const WideString& id, uint32_t* index) override;
  bool16 FindAssetByReference(const WideString& reference, uint32_t* index) override;
  bool16 FindAssetByFile(const FVFile& file, uint32_t* index) override;

  uint32_t GetOpenActionCount() override;
  ZEBSmartPtr<OpenAction> GetOpenAction(uint32_t index) override;
  bool16 SetOpenAction(uint32_t index, const ZEBSmartPtr<OpenAction>& action) override;
  bool16 AddOpenAction(const ZEBSmartPtr<OpenAction>& action) override;
  void RemoveAllOpenActions() override;

  bool16 ResolveAssetURI(const WideString& reference, URI& uri, bool16* inside) override;
  bool16 IsExploded() override;
  bool16 ExplodeForEdit(const FVFile& folder, ExplodeLocationResolver* locationResolver,
                        ExplodeConflictResolver* conflictResolver, bool16 registerCopy) override;
  bool16 IsPackaged() override;
  bool16 Package(const URI& destination, const PackageOptions& options, PackageLocationResolver* resolver) override;
  ZEBSmartPtr<zeb::PackageAccess> GetPackageAccess() override;
  bool16 Contains(const URI& uri, bool16* exists) override;
  bool16 GetRoot(URI& uri, uint32_t* kind) override;

  void ReadWrite(IQzStream* stream, ImplementationID id);

  // What the last Initialize was given.
  int32_t GetInitFlags() const { return fInitFlags; }
  const URI& GetInitURI() const { return fURI; }

 private:
  // The open flags that reach the same job bag again without creating it,
  // and the same from the cache.
  static int32_t ReopenFlags(int32_t flags);
  static int32_t FromCacheFlags(int32_t flags);
  // Holds the job bag and an access to its package, when it has one.
  void Hold(zeblib::SmartPtr<zeblib::JobBag> jobBag);
  bool16 Done(zeblib::Result result) const { return result.IsOk() ? kTrue : kFalse; }

  zeblib::SmartPtr<zeblib::JobBag> fJobBag;
  ZEBSmartPtr<zeb::PackageAccess> fPackageAccess;
  URI fURI;
  int32_t fInitFlags = 0;
};

#endif  // SOURCE_COMPONENTS_ZEB_JOBBAG_H_
