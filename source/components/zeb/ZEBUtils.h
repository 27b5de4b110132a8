// ZEBUtils: IZEBUtils on the utilities object. It keeps nothing between
// calls: each export builds its dependency handler, records and groups
// afresh and lets them go on return.
//
// The export side writes a document's resources as FVX snippets, one entry
// per kind in ascending type ID order, through the export policy
// (ZEBExportPolicy.h), after a collecting pass that records references in
// a ResourceDependencyHandler; the document's linked files go under
// "assets/". The resource-file side names the files of resources that can
// lie beside a document. The import side runs the host's FVX import once
// per snippet with an import policy (ZEBImportPolicy.h) and registers the
// names the snippets gave their resources.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBUTILS_H_
#define SOURCE_COMPONENTS_ZEB_ZEBUTILS_H_

#include <cstdint>
#include <vector>

#include "platform/host/FVXExport.h"
#include "platform/host/FVXImport.h"
#include "platform/host/Script.h"
#include "platform/host/Unknown.h"
#include "source/components/zeb/IZEBPackageUtils.h"
#include "source/components/zeb/IZEBUtils.h"
#include "source/components/zeb/ZEBImportStreamProvider.h"

#include "source/components/zeb/ResourceDependencyHandler.h"

namespace zeb {

// The job-bag content layout.
constexpr char16_t kResourcesPackagePath[] = u"resources/resources.fvrs";
constexpr char16_t kResourcesPackageID[] = u"resources";
constexpr char16_t kAssetsFolder[] = u"assets/";
constexpr char16_t kAssetNamePrefix[] = u"asset";

// The name a linked file's copy gets: "asset", the number, and the leaf
// name's extension from its last "." on; no extension when the leaf has no
// dot or the extension could name a path or holds a control character.
WideString AssetName(uint32_t number, const FVFile& linkedFile);

}  // namespace zeb

class ZEBUtils final : public CQzUnknown<IZEBUtils> {
 public:
  explicit ZEBUtils(IQzUnknown* boss) : CQzUnknown<IZEBUtils>(boss) {}

  HostError ImportResources(IQzStream* stream, IDOMElement* root, ClassID policy, uint32_t options) override;
  HostError ImportResourcesOfType(uint32_t typeID, IQzStream* stream, IDOMElement* root, ClassID policy,
                                  uint32_t options) override;
  std::vector<uint32_t> GetDependentResourceTypes(IQzUnknown* workspace, const std::vector<uint32_t>& typeIDs,
                                                  std::vector<uint32_t>& candidates) override;
  bool16 IsWorkspaceResource(IQzUnknown* workspace, UID uid, uint32_t typeID) override;
  IZEBResourceType* QueryResourceType(uint32_t typeID) override;
  void GetResourceFiles(const FVFile& document, std::vector<uint32_t>& typeIDs, std::vector<FVFile>& files) override;
  FVFile GetResourceFile(const FVFile& document, IZEBResourceType* kind) override;
  QzString GetResourceFileName(const FVFile& document, IZEBResourceType* kind) override;
  void GetReferencedObjects(IDataBase* db, UID uid, std::vector<IScript*>& out) override;
  uint32_t GetResourceTypeIDForKind(int32_t kind) override;
  HostError ExternalizeDocumentToStream(IQzUnknown* document, const std::vector<uint32_t>& typeIDs,
                                        IQzStream* stream, uint32_t flags) override;
  HostError ExternalizeDocumentToFile(IQzUnknown* document, const std::vector<uint32_t>& typeIDs,
                                      const FVFile& file, uint32_t flags) override;
  HostError ExportResources(uint32_t typeID, const UIDList& resources, IQzStream* stream) override;
  HostError ExportResourcesOfType(uint32_t typeID, const UIDList& resources, IQzStream* stream, uint32_t unused,
                                  UIDList* out) override;
  HostError ExportResourcesToFiles(IQzUnknown* document, const std::vector<uint32_t>& typeIDs,
                                   const std::vector<FVFile>& files) override;
  bool16 IsResourceFile(const FVFile& file) override;
  bool16 AreFileTimesEqual(uint64_t a, uint64_t b) override;
  ScriptStateMagicCookie* CreateScriptStateMagicCookie() override;

  // Writes the document's resources of the kinds (every kind for none), and
  // with kExternalizeAssets its linked files, into a job bag the caller has
  // begun and ends.
  HostError ExternalizeDocument(IQzUnknown* document, IZEBPackageUtils::Exporter* exporter,
                                const std::vector<uint32_t>& typeIDs, uint32_t flags);
  // The document's linked files: copied under "assets/" with `copy`,
  // otherwise only checked to have a URI.
  HostError ExternalizeAssets(IQzUnknown* document, IZEBPackageUtils::Exporter* exporter, bool copy);
  // The selected resources and the resources they refer to, one snippet
  // entry per kind in ascending type ID order.
  HostError ExportResourcesToPackage(IZEBPackageUtils::Packager* packager, const UIDList& selection);
  HostError WriteResourceTypeEntry(IZEBPackageUtils::Packager* packager, IZEBResourceType* kind,
                                   const std::vector<IDOMElement*>& elements, ResourceDependencyHandler& handler);
  // One snippet: the FVX export of the elements into the stream with a
  // write-pass policy that ends it with `handler`'s record.
  HostError ExportResourcesAsFVX(IQzStream* stream, IZEBResourceType* kind, const std::vector<IDOMElement*>& elements,
                                 ResourceDependencyHandler* handler);
  // The collecting pass: records in `handler` every reference the elements
  // make, directly or through what they refer to. 0 when it got through.
  HostError CollectResourceDependencies(const std::vector<IDOMElement*>& elements, ResourceDependencyHandler& handler);
  // One record per element, with the kind that handles it; 1 when no kind
  // handles one of them.
  HostError CollectDependencyInfo(const std::vector<IDOMElement*>& elements,
                                  const std::vector<host::QPtr<IZEBResourceType>>& kinds,
                                  std::vector<ResourceMetaInfo>& records);

  // ---- The import side (ZEBUtilsImport.cpp) ----

  // What one ImportZEBResourceFile brought: every resource it matched or
  // created, those it created, and the policy class it used.
  struct ImportResults {
    UIDList imported;
    UIDList newItems;
    ClassID policyClass = 0;
  };

  // Imports every stream of the provider under `root` with a policy of the
  // class (0: kZEBImportPolicyBoss), then registers the names the snippets
  // gave their resources. 1 without a provider or a root, with nothing
  // touched; the first FVX error ends the import; a stream passed over
  // because no policy could be made fails the call once the others are in.
  // `options` is not consulted here.
  HostError ImportZEBResourceFile(zeb::ImportStreamProvider* provider, IDOMElement* root, ClassID policy,
                                  uint32_t options, ImportResults* results);
  // Registers each name ("Color/Blue") in the session's ID registry with the
  // root's child of that type and name, unless the registry knows the name
  // for an element of the root's document already. Names that do not split
  // are passed over.
  static void MapImportedResourcesToElements(IDOMElement* root, const FVXImportNames& names);
  // The first of `children` of the type whose name is `plainName`, with one reference.
  static IDOMElement* FindChildElement(const std::vector<host::QPtr<IDOMElement>>& children, ScriptID type,
                                       const WideString& plainName);
  // The script objects a value refers to, in `db`: its object, or the
  // object fields of the records a list holds. Appended with one reference each.
  static void CollectScriptObjects(IDataBase* db, const ScriptData& value, std::vector<host::QPtr<IScript>>& out);
  // The workspace's resources of the type, as dependencies are looked for among them.
  static void CollectWorkspaceResources(IQzUnknown* workspace, uint32_t typeID, UIDList& out);
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBUTILS_H_
