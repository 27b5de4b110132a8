// The front door of resource exchange (IID_IZEBUTILS, on the utilities
// object): exporting a document's resources into job bags, streams and
// files, importing them back, and naming the resource files that can lie
// beside a document.
//
// Error codes are host error codes: 0 success, 1 a failure without a code
// of its own, otherwise the code of the host call that failed.
#ifndef SOURCE_COMPONENTS_ZEB_IZEBUTILS_H_
#define SOURCE_COMPONENTS_ZEB_IZEBUTILS_H_

#include <cstdint>
#include <vector>

#include "platform/host/DOMElement.h"
#include "platform/host/DataBase.h"
#include "platform/host/Files.h"
#include "platform/host/Stream.h"
#include "platform/host/Unknown.h"
#include "source/components/zeb/IZEBResourceType.h"

class IScript;

class IZEBUtils : public IQzUnknown {
 public:
  // Held while the plug-in reads or changes script state; deleting it ends that.
  class ScriptStateMagicCookie {
   public:
    virtual ~ScriptStateMagicCookie() = default;
  };

  enum ExternalizeFlags : uint32_t {
    // Refused: a job bag cannot link to a document's resources.
    kExternalizeAsLink = 1,
    // Also the document's linked files ...
    kExternalizeAssets = 2,
    // ... copied into the job bag.
    kExternalizeCopyAssets = 4,
  };

  enum ImportOptions : uint32_t {
    // After a successful import of a file, bring the document's links to it in step.
    kImportUpdateAssetLinks = 1,
  };

  // Every snippet of the stream (one snippet file, or each snippet entry of
  // a job bag in ZIP form) into the document of `root`, with a policy of the
  // class (0: the default). kZEBCannotReadResourceFileError without a
  // stream. The manifest of a job bag in folder form is no snippet and is
  // refused.
  virtual HostError ImportResources(IQzStream* stream, IDOMElement* root, ClassID policy, uint32_t options) = 0;
  // The same; without a root, into the front document. `typeID` is not used.
  virtual HostError ImportResourcesOfType(uint32_t typeID, IQzStream* stream, IDOMElement* root, ClassID policy,
                                          uint32_t options) = 0;
  virtual std::vector<uint32_t> GetDependentResourceTypes(IQzUnknown* workspace,
                                                          const std::vector<uint32_t>& typeIDs,
                                                          std::vector<uint32_t>& candidates) = 0;
  virtual bool16 IsWorkspaceResource(IQzUnknown* workspace, UID uid, uint32_t typeID) = 0;
  // The first registered kind of the type ID with one reference, or null.
  virtual IZEBResourceType* QueryResourceType(uint32_t typeID) = 0;
  // Appends each registered kind's type ID and resource file; clears neither.
  virtual void GetResourceFiles(const FVFile& document, std::vector<uint32_t>& typeIDs,
                                std::vector<FVFile>& files) = 0;
  virtual FVFile GetResourceFile(const FVFile& document, IZEBResourceType* kind) = 0;
  virtual QzString GetResourceFileName(const FVFile& document, IZEBResourceType* kind) = 0;
  // Appends the script objects the resource's attributes refer to, each
  // with one reference for the caller.
  virtual void GetReferencedObjects(IDataBase* db, UID uid, std::vector<IScript*>& out) = 0;
  virtual uint32_t GetResourceTypeIDForKind(int32_t kind) = 0;
  // A job bag in ZIP form at the stream's file.
  virtual HostError ExternalizeDocumentToStream(IQzUnknown* document, const std::vector<uint32_t>& typeIDs,
                                                IQzStream* stream, uint32_t flags) = 0;
  // A job bag in folder form whose manifest is `file`.
  virtual HostError ExternalizeDocumentToFile(IQzUnknown* document, const std::vector<uint32_t>& typeIDs,
                                              const FVFile& file, uint32_t flags) = 0;
  // The resources and what they refer to, as snippet entries of a new job
  // bag at the stream's file. `typeID` is not used.
  virtual HostError ExportResources(uint32_t typeID, const UIDList& resources, IQzStream* stream) = 0;
  // One snippet of one kind into the stream; an empty list means every
  // resource of the kind. `out`, when given, receives the UIDs written.
  virtual HostError ExportResourcesOfType(uint32_t typeID, const UIDList& resources, IQzStream* stream,
                                          uint32_t unused, UIDList* out) = 0;
  // Each kind's resources of the document into the file at the same position.
  virtual HostError ExportResourcesToFiles(IQzUnknown* document, const std::vector<uint32_t>& typeIDs,
                                           const std::vector<FVFile>& files) = 0;
  virtual bool16 IsResourceFile(const FVFile& file) = 0;
  // Equal at the two-second resolution of ZIP times.
  virtual bool16 AreFileTimesEqual(uint64_t a, uint64_t b) = 0;
  // Owned by the caller.
  virtual ScriptStateMagicCookie* CreateScriptStateMagicCookie() = 0;

 protected:
  ~IZEBUtils() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IZEBUTILS_H_
