// IJobBag (IID_IJOBBAG, on objects of kJobBagBoss): a job bag as the host
// sees it, in host types.
//
// The object wraps one library job bag, opened or created by Initialize,
// and the access to its package. Every operation that needs the job bag
// answers false, 0 or empty without one. Changes are written through at
// once, as the library does; a job bag kept in one package file cannot be
// changed. The object is persistent: it reopens itself from its flags and
// URI when the host reads it back, and never creates anything then.
//
// Resolvers are the caller's, borrowed for one call. Open actions and their
// data are reference-counted and shared with the job bag: a change made
// through one is the job bag's at once, and written with its next change.
#ifndef SOURCE_COMPONENTS_ZEB_IJOBBAG_H_
#define SOURCE_COMPONENTS_ZEB_IJOBBAG_H_

#include <cstdint>

#include "platform/host/Files.h"
#include "platform/host/URI.h"
#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"
#include "source/components/zeb/ZEBPackageUtilities.h"
#include "source/components/zeb/ZEBRefCountedObject.h"

// Initialize's flags.
constexpr int32_t kJobBagOpenManifest = 1;         // the manifest file the URI names
constexpr int32_t kJobBagOpenCachedManifest = 2;   // the same, from the cache of exploded job bags
constexpr int32_t kJobBagOpenPackage = 3;          // the package the URI names
constexpr int32_t kJobBagOpenCachedPackage = 4;    // the same, from the cache
constexpr int32_t kJobBagCreateWithPackage = 5;    // a manifest file with its folder as package
constexpr int32_t kJobBagCreateManifestOnly = 6;   // a manifest file alone
constexpr int32_t kJobBagCreatePackageFile = 7;    // a new single-file package

class IJobBag : public IQzUnknown {
 public:
  struct PackageOptions {
    bool16 ucf = kFalse;                    // one package file instead of a folder
    bool16 forgetOpenJobBag = kFalse;       // forget the exploded copy afterwards
    bool16 deleteLocalFolder = kFalse;      // and delete its folder
    bool16 collectExternalAssets = kFalse;  // copy outside assets in, under "external/"
    WideString mimeType;
  };

  // Answers: 1 use `out`, 2 skip the entry, anything else keep `proposed`.
  class ExplodeLocationResolver {
   public:
    virtual ~ExplodeLocationResolver() = default;
    virtual int32_t ResolveLocation(const WideString& id, const FVPath& entry, const FVFile& proposed,
                                    FVFile& out) = 0;
  };

  // Asked when the target exists. Answers: 0 overwrite, 1 skip the entry,
  // 3 write to `out`; 2 and anything else stop the explode.
  class ExplodeConflictResolver {
   public:
    virtual ~ExplodeConflictResolver() = default;
    virtual int32_t ResolveConflict(const WideString& id, const FVPath& entry, uint64_t entryTime,
                                    const FVFile& existing, uint64_t existingTime, FVFile& out) = 0;
  };

  // The entry path of an asset collected from outside. Status 0 on the
  // first question, 1 after an empty answer, 2 after a path in use; true
  // asks to consider `out`.
  class PackageLocationResolver {
   public:
    virtual ~PackageLocationResolver() = default;
    virtual bool16 ResolveLocation(int32_t status, const WideString& id, const URI& asset,
                                   const FVPath& proposed, FVPath& out) = 0;
  };

  class ConstOpenActionData : public ZEBRefCountedObject {
   public:
    virtual bool16 IsEmpty() = 0;
    virtual bool16 HasParameter(const WideString& name) = 0;
    virtual bool16 GetParameter(const WideString& name, WideString* value) = 0;
    virtual uint32_t GetParameterCount() = 0;
    virtual bool16 GetParameterAt(uint32_t index, WideString* name, WideString* value) = 0;
  };

  class OpenActionData : public ConstOpenActionData {
   public:
    // False for a name that cannot be written (not an XML name).
    virtual bool16 SetParameter(const WideString& name, const WideString& value) = 0;
    virtual bool16 RemoveParameter(const WideString& name) = 0;
    virtual void ClearParameters() = 0;
  };

  class ConstOpenAction : public ZEBRefCountedObject {
   public:
    virtual WideString GetVerb() = 0;
    virtual ZEBSmartPtr<OpenActionData> GetData() = 0;
  };

  class OpenAction : public ConstOpenAction {
   public:
    virtual void SetVerb(const WideString& verb) = 0;
    virtual void SetData(const ZEBSmartPtr<OpenActionData>& data) = 0;
  };

  // Flags 1 to 7 above; any other is reported and refused.
  virtual bool16 Initialize(int32_t flags, const URI& uri) = 0;
  virtual bool16 SetRole(const WideString& role) = 0;
  virtual WideString GetRole() = 0;

  virtual uint32_t GetAssetCount() = 0;
  virtual bool16 GetAsset(uint32_t index, WideString& id, WideString& reference, WideString* userCategory) = 0;
  // The asset's file, resolved against the job bag.
  virtual bool16 GetAssetFile(uint32_t index, WideString& id, FVFile& file, WideString* userCategory) = 0;
  // Null arguments keep their field.
  virtual bool16 SetAsset(uint32_t index, const WideString* id, const WideString* reference,
                          const WideString* userCategory) = 0;
  virtual bool16 SetAssetFile(uint32_t index, const WideString* id, const FVFile* file,
                              const WideString* userCategory) = 0;
  // With `copy`, an outside file is copied into the package.
  virtual bool16 AddAsset(const WideString& id, const WideString& reference, bool16 copy,
                          const WideString& userCategory, uint32_t* index) = 0;
  virtual bool16 AddAssetFile(const WideString& id, const FVFile& file, bool16 copy,
                              const WideString& userCategory, uint32_t* index) = 0;
  // With `deleteFile`, an asset inside the package loses its entry too.
  virtual bool16 RemoveAsset(uint32_t index, bool16 deleteFile) = 0;
  virtual bool16 RemoveAssetById(const WideString& id, bool16 deleteFile) = 0;
  virtual bool16 FindAssetById(const WideString& id, uint32_t* index) = 0;
  // Without regard to case.
  virtual bool16 FindAssetByReference(const WideString& reference, uint32_t* index) = 0;
  virtual bool16 FindAssetByFile(const FVFile& file, uint32_t* index) = 0;

  virtual uint32_t GetOpenActionCount() = 0;
  // Past the end, an action over nothing; null only without a job bag.
  virtual ZEBSmartPtr<OpenAction> GetOpenAction(uint32_t index) = 0;
  // A null action is refused.
  virtual bool16 SetOpenAction(uint32_t index, const ZEBSmartPtr<OpenAction>& action) = 0;
  virtual bool16 AddOpenAction(const ZEBSmartPtr<OpenAction>& action) = 0;
  virtual void RemoveAllOpenActions() = 0;

  virtual bool16 ResolveAssetURI(const WideString& reference, URI& uri, bool16* inside) = 0;
  // The job bag works on an exploded local copy of its package.
  virtual bool16 IsExploded() = 0;
  // Explodes the package into `folder` and from then on works on the copy;
  // with `registerCopy` the per-user cache records it.
  virtual bool16 ExplodeForEdit(const FVFile& folder, ExplodeLocationResolver* locationResolver,
                                ExplodeConflictResolver* conflictResolver, bool16 registerCopy) = 0;
  // The job bag is a package file and not exploded.
  virtual bool16 IsPackaged() = 0;
  // Writes the job bag into a new package. When the exploded copy is
  // forgotten, the object reopens what it was initialised with.
  virtual bool16 Package(const URI& destination, const PackageOptions& options,
                         PackageLocationResolver* resolver) = 0;
  // Null without a package.
  virtual ZEBSmartPtr<zeb::PackageAccess> GetPackageAccess() = 0;
  // `exists` tells whether the URI names something that exists.
  virtual bool16 Contains(const URI& uri, bool16* exists) = 0;
  // Where the job bag lives; `kind` 0 a manifest file, 1 a package.
  virtual bool16 GetRoot(URI& uri, uint32_t* kind) = 0;

 protected:
  ~IJobBag() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IJOBBAG_H_
