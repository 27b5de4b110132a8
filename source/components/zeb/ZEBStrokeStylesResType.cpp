#include "source/components/zeb/ZEBStrokeStylesResType.h"

#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ServiceRegistry.h"
#include "platform/host/Session.h"
#include "platform/host/StrokeStyleUtils.h"

using host::QPtr;

namespace {

QPtr<IStrokeStyleUtils> StrokeUtils() {
  return QPtr<IStrokeStyleUtils>(static_cast<IStrokeStyleUtils*>(UtilsBoss::QueryUtils(IID_ISTROKESTYLEUTILS)));
}

}  // namespace

void ZEBStrokeStylesResType::CollectResources(IDataBase* db, UIDList& out) {
  QPtr<IStrokeStyleUtils> utils = StrokeUtils();
  QPtr<IStrokeStyleGroup> list(utils ? utils->QueryStrokeStyleList(db) : nullptr);
  if (!list) return;
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    ClassID cls = 0;
    UID uid = kInvalidUID;
    if (!list->GetNthEntry(i, cls, uid)) continue;
    if (utils->TestStrokeStyle(cls, uid)) out.Append(uid);
  }
}

bool16 ZEBStrokeStylesResType::IsWorkspaceResource(IQzUnknown* resource) {
  if (!BaseZEBResourceType::IsWorkspaceResource(resource)) return kFalse;
  QPtr<IServiceRegistry> registry(GetExecutionContextSession(), IID_ISERVICEREGISTRY);
  QPtr<IQzUnknown> provider(
      registry ? registry->QueryServiceProviderByClassID(kBuiltInStrokeStyleService, GetClass(resource)) : nullptr);
  return provider ? kFalse : kTrue;
}

bool ZEBStrokeStylesResType::HandlesResource(const UIDRef& resource) {
  QPtr<IQzUnknown> stroke(zeb::QueryAt(resource, IID_ISTROKESTYLE));
  return static_cast<bool>(stroke);
}

HostError ZEBStrokeStylesResType::DeleteResource(const UIDRef& resource) {
  QPtr<IStrokeStyleUtils> utils = StrokeUtils();
  if (!utils) return kFailure;
  UIDList styles(resource.GetDataBase());
  styles.Append(resource.GetUID());
  return utils->DeleteStrokeStyles(styles, kStrokeStyleDeleteID, nullptr);
}

ZEB_REGISTER_RESOURCE_TYPE(ZEBStrokeStylesResType, kZEBStrokeStylesResTypeImpl);
