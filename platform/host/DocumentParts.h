// The host's document parts: their implementation numbers, the operations
// that change a document's structure, and the registration of it all.
// Internal to the host.
#ifndef PLATFORM_HOST_DOCUMENTPARTS_H_
#define PLATFORM_HOST_DOCUMENTPARTS_H_

#include <vector>

#include "platform/host/DOMElement.h"
#include "platform/host/DataBase.h"
#include "platform/host/ScriptIDs.h"
#include "platform/host/Types.h"
#include "platform/host/Workspace.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

namespace host {

constexpr ImplementationID kDOMElementImpl = 0x00F00300;
constexpr ImplementationID kDocumentImpl = 0x00F00301;
constexpr ImplementationID kWorkspaceImpl = 0x00F00302;
constexpr ImplementationID kParaStyleGroupImpl = 0x00F00303;
constexpr ImplementationID kCharStyleGroupImpl = 0x00F00304;
constexpr ImplementationID kObjectStyleGroupImpl = 0x00F00305;
constexpr ImplementationID kStrokeStyleGroupImpl = 0x00F00306;
constexpr ImplementationID kSwatchListImpl = 0x00F00307;
constexpr ImplementationID kStyleInfoImpl = 0x00F00308;
constexpr ImplementationID kResourceNameImpl = 0x00F00309;
constexpr ImplementationID kObjectStyleDataImpl = 0x00F0030A;
constexpr ImplementationID kStrokeStyleImpl = 0x00F0030B;
constexpr ImplementationID kSwatchUtilsImpl = 0x00F0030C;
constexpr ImplementationID kSwatchIndexImpl = 0x00F0030D;
constexpr ImplementationID kSwatchDeleteUtilsImpl = 0x00F0030E;
constexpr ImplementationID kStrokeStyleUtilsImpl = 0x00F0030F;
constexpr ImplementationID kObjectStyleUtilsImpl = 0x00F00310;
constexpr ImplementationID kDeleteResourceCmdImpl = 0x00F00311;
// 0x00F00312 is kUIDDataImpl (HostIDs.h), which modules' classes carry too.
constexpr ImplementationID kServiceRegistryImpl = 0x00F00313;
constexpr ImplementationID kDataLinkListImpl = 0x00F00314;
constexpr ImplementationID kDataLinkImpl = 0x00F00315;
constexpr ImplementationID kFVXServiceImpl = 0x00F00316;
constexpr ImplementationID kDefaultFVXExportPolicyImpl = 0x00F00317;
constexpr ImplementationID kScratchStreamImpl = 0x00F00318;
constexpr ImplementationID kFVXImportContextImpl = 0x00F00319;
constexpr ImplementationID kReferenceIndexImpl = 0x00F00330;
constexpr ImplementationID kLinkManagerImpl = 0x00F00331;
constexpr ImplementationID kLinkResourceImpl = 0x00F00332;

// The root object of every document database.
constexpr UID kDocumentRootUID = 1;

// The root's DOM element; null for a database that is no document.
QPtr<IDOMElement> QueryDocumentRoot(IDataBase* db);
// The workspace's container answering iid, or null.
IQzUnknown* QueryWorkspaceContainer(IDataBase* db, InterfaceID iid);
// The object whose Self is `self`, among the resources and their
// children; 0 when there is none.
UID FindBySelf(IDataBase* db, const WideString& self);
// Every resource of the document, in the order they were made.
std::vector<UID> DocumentResources(IDataBase* db);

// Makes an object of class `cls` as a child of `parent` (the root, for a
// resource), gives it its attributes and Self and, for a resource, its
// container. 0 on failure.
UID CreateElementObject(IDataBase* db, UID parent, ScriptID type, ClassID cls,
                        const DOMAttributeList& attributes);
// Takes a resource out of its container and of the document, points every
// reference to it at `replacement` (0 clears them), and deletes it and its
// children. kFailure for a UID that is no resource.
HostError RemoveResource(IDataBase* db, UID uid, UID replacement);

// Gives a new object's element its type.
void InitElement(IDataBase* db, UID uid, ScriptID type);
// Sets the workspace that the root object of the document names.
void SetDocumentWorkspace(IDataBase* db, UID workspace);

// Registrations, each run at the start of a session.
void RegisterDOMParts();
void RegisterWorkspaceParts();
void RegisterResourceViewParts();
void RegisterResourceUtilsParts();
void RegisterCommandParts();
void RegisterServiceRegistryParts();
void RegisterDataLinkParts();
void RegisterFVXParts();
void RegisterHostDataParts();
void RegisterReferenceIndexParts();
void RegisterLinkParts();
void ResetFileTypes();
void ResetStringTable();

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_DOCUMENTPARTS_H_
