#include "source/components/zeb/BaseZEBStyleResourceType.h"

#include "platform/host/Commands.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ResourceViews.h"
#include "source/components/zeb/ZEBAssert.h"

using host::QPtr;

namespace {

QPtr<IStyleInfo> StyleInfo(const UIDRef& ref) {
  return QPtr<IStyleInfo>(static_cast<IStyleInfo*>(zeb::QueryAt(ref, IID_ISTYLEINFO)));
}

bool IsStyleClass(const UIDRef& ref) {
  return ref.GetDataBase() && ref.GetDataBase()->GetClass(ref.GetUID()) == kStyleBoss;
}

}  // namespace

int32_t BaseZEBStyleResourceType::StyleType() const {
  return fTypeID == zeb::kParagraphStylesTypeID ? IStyleInfo::kParagraphStyle : IStyleInfo::kCharacterStyle;
}

void BaseZEBStyleResourceType::CollectResources(IDataBase* db, UIDList& out) {
  QPtr<IStyleGroupManager> group(static_cast<IStyleGroupManager*>(QueryContainer(db)));
  if (!group) return;
  group->GetStyleHierarchy(out, IID_ISTYLEINFO);
  // A kind without a default style answers 0, which names no style.
  const UID extra = group->GetDefaultStyleUID();
  if (extra != kInvalidUID && out.Location(extra) < 0) out.Append(extra);
}

void BaseZEBStyleResourceType::AddDependentResources(UIDList& resources) {
  zeb::AppendBasedOn<IStyleInfo>(resources, IID_ISTYLEINFO);
}

bool16 BaseZEBStyleResourceType::IsWorkspaceResource(IQzUnknown* resource) {
  if (BaseZEBResourceType::IsWorkspaceResource(resource)) return kTrue;
  QPtr<IResourceName> name(resource, IID_IRESOURCENAME);
  return name && name->GetName().GetText().IsEmpty() ? kTrue : kFalse;
}

bool BaseZEBStyleResourceType::HandlesResource(const UIDRef& resource) {
  if (!IsStyleClass(resource)) return false;
  QPtr<IStyleInfo> info = StyleInfo(resource);
  return info && info->GetStyleType() == StyleType();
}

HostError BaseZEBStyleResourceType::DeleteResource(const UIDRef& resource) {
  QPtr<IStyleInfo> info = StyleInfo(resource);
  if (!IsStyleClass(resource) || !info) return kSuccess;
  const int32_t type = info->GetStyleType();
  ZEB_ASSERT(type == IStyleInfo::kParagraphStyle || type == IStyleInfo::kCharacterStyle,
             "iStyleInfo->GetStyleType() == IStyleInfo::kParagraphStyle || "
             "iStyleInfo->GetStyleType() == IStyleInfo::kCharacterStyle");
  // Neither delete command is meant for a style of another type.
  if (type != IStyleInfo::kParagraphStyle && type != IStyleInfo::kCharacterStyle) return kSuccess;
  QPtr<ICommand> command(CmdUtils::CreateCommand(type == IStyleInfo::kParagraphStyle ? kDeleteParaStyleCmdBoss
                                                                                     : kDeleteCharStyleCmdBoss));
  if (!command) return kFailure;
  if (QPtr<IUIDData> data(command.get(), IID_IUIDDATA); data) data->Set(resource);
  QPtr<IWorkspace> workspace(zeb::QueryWorkspace(resource.GetDataBase()));
  UIDList items(resource.GetDataBase());
  if (workspace) items.Append(GetUID(workspace.get()));
  command->SetItemList(items);
  return CmdUtils::ProcessCommand(command.get());
}

bool16 BaseZEBStyleResourceType::CanRename(const UIDRef& resource) {
  QPtr<IStyleInfo> info = StyleInfo(resource);
  if (!info || info->GetStyleType() != StyleType()) return kFalse;
  QPtr<IStyleGroupManager> group(static_cast<IStyleGroupManager*>(QueryContainer(resource.GetDataBase())));
  return group && group->GetRootStyleUID() != resource.GetUID() ? kTrue : kFalse;
}

ZEB_REGISTER_RESOURCE_TYPE(ZEBCharacterStylesResType, kZEBCharacterStylesResTypeImpl);
ZEB_REGISTER_RESOURCE_TYPE(ZEBParagraphStylesResType, kZEBParagraphStylesResTypeImpl);
