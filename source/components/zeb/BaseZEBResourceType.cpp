#include "source/components/zeb/BaseZEBResourceType.h"

#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Session.h"
#include "platform/host/StringTable.h"
#include "source/components/zeb/IZEBUtils.h"

namespace {

host::QPtr<IZEBUtils> Utils() {
  return host::QPtr<IZEBUtils>(static_cast<IZEBUtils*>(UtilsBoss::QueryUtils(IID_IZEBUTILS)));
}

const zeb::ResourceKind& KindOf(uint32_t typeID) {
  const zeb::ResourceKind* kind = zeb::FindResourceKind(typeID);
  // Kinds are made only by the create functions, each with a table row's ID.
  return kind ? *kind : zeb::kResourceKinds[0];
}

}  // namespace

BaseZEBResourceType::BaseZEBResourceType(IQzUnknown* boss, uint32_t typeID)
    : CQzUnknown<IZEBResourceType>(boss), fTypeID(typeID) {}

HostError BaseZEBResourceType::ImportResources(IQzStream* stream) {
  host::QPtr<IZEBUtils> utils = Utils();
  return utils ? utils->ImportResourcesOfType(fTypeID, stream, nullptr, 0, 0) : kFailure;
}

HostError BaseZEBResourceType::ExportResources(const UIDList& resources, IQzStream* stream) {
  host::QPtr<IZEBUtils> utils = Utils();
  return utils ? utils->ExportResources(fTypeID, resources, stream) : kFailure;
}

QzString BaseZEBResourceType::GetSuffix() {
  return StringTable::TranslateToQzString(WideString(KindOf(fTypeID).suffixKey));
}

void BaseZEBResourceType::GetFileName(bool withFolder, QzString& out) {
  WideString name;
  if (withFolder) name = WideString::FromUTF8(zeb::kResourceFolder);
  name.Append(WideString::FromUTF8(KindOf(fTypeID).fileName));
  out = QzString(name);
}

void BaseZEBResourceType::GetElementName(QzString& out) { out = QzString(WideString(KindOf(fTypeID).elementName)); }

bool16 BaseZEBResourceType::IsWorkspaceResource(IQzUnknown* resource) {
  const UIDRef ref = GetUIDRef(resource);
  if (!ref.GetDataBase() || ref.GetUID() == kInvalidUID) return kTrue;
  host::QPtr<IWorkspace> workspace(zeb::QueryWorkspace(ref.GetDataBase()));
  host::QPtr<IZEBUtils> utils = Utils();
  return utils ? utils->IsWorkspaceResource(workspace.get(), ref.GetUID(), fTypeID) : kFalse;
}

IQzUnknown* BaseZEBResourceType::QueryContainer(IDataBase* db) const {
  host::QPtr<IWorkspace> workspace(zeb::QueryWorkspace(db));
  return workspace ? workspace->QueryInterface(fTypeID) : nullptr;
}

namespace zeb {

IWorkspace* QueryWorkspace(IDataBase* db) {
  if (!db) return nullptr;
  host::QPtr<IDocument> document(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), IID_IDOCUMENT)));
  const UIDRef at = document ? document->GetDocWorkspace() : UIDRef(db, db->GetRootUID());
  return static_cast<IWorkspace*>(at.Instantiate(IID_IWORKSPACE));
}

IQzUnknown* QueryAt(const UIDRef& ref, InterfaceID iid) { return ref.Instantiate(iid); }

void DestroyResourceType(host::Implementation* impl) { delete static_cast<BaseZEBResourceType*>(impl); }

size_t ResourceTypeSize() { return sizeof(BaseZEBResourceType); }

}  // namespace zeb
