/*
 * Lists, deletes and checks object styles as one kind of resource. The styles come from the
 * container queried for the database, deletion goes through a host command, and the class of a UID
 * decides whether a resource is of this kind.
 */
#include "source/components/zeb/ZEBObjectStylesResType.h"

#include "platform/host/Commands.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ObjectStyleUtils.h"
#include "platform/host/ResourceViews.h"
#include "platform/host/Session.h"
#include "source/components/zeb/BaseZEBStyleResourceType.h"
#include "source/components/zeb/ZEBAssert.h"

using host::QPtr;

// Adds to the list without clearing it; without a container the list is unchanged.
void ZEBObjectStylesResType::CollectResources(IDataBase* db, UIDList& out) {
  QPtr<IObjectStyleGroup> group(static_cast<IObjectStyleGroup*>(QueryContainer(db)));
  if (!group) return;
  for (int32_t i = 0; i < group->GetCount(); ++i) out.Append(group->GetNthUID(i));
}

void ZEBObjectStylesResType::AddDependentResources(UIDList& resources) {
  zeb::AppendBasedOn<IObjectStyleData>(resources, IID_IOBJECTSTYLEDATA);
}

bool ZEBObjectStylesResType::HandlesResource(const UIDRef& resource) {
  return resource.GetDataBase() && resource.GetDataBase()->GetClass(resource.GetUID()) == kObjectStyleBoss;
}

HostError ZEBObjectStylesResType::DeleteResource(const UIDRef& resource) {
  QPtr<ICommand> command(CmdUtils::CreateCommand(kDeleteObjectStyleCmdBoss));
  if (!command) return kFailure;
  QPtr<IUIDData> data(command.get(), IID_IUIDDATA);
  ZEB_ASSERT(data, "uidData");
  // A command without its target would act on nothing the caller meant.
  if (!data) return kFailure;
  data->Set(resource);
  QPtr<IWorkspace> workspace(zeb::QueryWorkspace(resource.GetDataBase()));
  UIDList items(resource.GetDataBase());
  // The style to delete is in the UID data; the item list carries the workspace. Without a
  // workspace the list is empty and the command still runs.
  if (workspace) items.Append(GetUID(workspace.get()));
  command->SetItemList(items);
  return CmdUtils::ProcessCommand(command.get());
}

bool16 ZEBObjectStylesResType::CanRename(const UIDRef& resource) {
  QPtr<IObjectStyleData> data(static_cast<IObjectStyleData*>(zeb::QueryAt(resource, IID_IOBJECTSTYLEDATA)));
  if (!data) return kFalse;
  QPtr<IObjectStyleUtils> utils(static_cast<IObjectStyleUtils*>(UtilsBoss::QueryUtils(IID_IOBJECTSTYLEUTILS)));
  // Without the utilities the answer is kTrue, since the condition covers both tests; missing
  // style data above gives kFalse.
  return utils && utils->IsFlagged(data->GetRenameTestValue()) ? kFalse : kTrue;
}

ZEB_REGISTER_RESOURCE_TYPE(ZEBObjectStylesResType, kZEBObjectStylesResTypeImpl);
