#include "source/components/zeb/ReplaceZEBLinkObjectCmd.h"

#include <vector>

#include "platform/host/HostIDs.h"
#include "platform/host/Links.h"
#include "platform/host/Session.h"
#include "source/components/zeb/IZEBLinkObjectData.h"
#include "source/components/zeb/IZEBLinkUtils.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"

using host::QPtr;

ReplaceZEBLinkObjectCmd::~ReplaceZEBLinkObjectCmd() = default;

QzString* ReplaceZEBLinkObjectCmd::CreateName() { return new QzString(WideString(u"kReplaceZEBLinkObject")); }

void ReplaceZEBLinkObjectCmd::SetUpTarget() {
  QPtr<IUIDListData> existing(fBoss, IID_IZEBEXISTINGUIDLISTDATA);
  if (IDataBase* db = existing ? existing->GetDataBase() : nullptr) SetTarget(db);
}

void ReplaceZEBLinkObjectCmd::Execute() {
  QPtr<IUIDListData> existingData(fBoss, IID_IZEBEXISTINGUIDLISTDATA);
  QPtr<IUIDListData> newData(fBoss, IID_IZEBNEWUIDLISTDATA);
  IDataBase* db = existingData ? existingData->GetDataBase() : nullptr;
  ZEB_ASSERT(db, "db != nil");
  const UIDList* existing = existingData ? existingData->GetRef() : nullptr;
  const UIDList* added = newData ? newData->GetRef() : nullptr;
  if (!existing || !added) {
    ZEB_ASSERT(false, "existingUIDList != nil && newUIDList != nil");
    SetErrorCode(kFailure);
    return;
  }
  QPtr<IUIDData> resourceData(fBoss, IID_IUIDDATA);
  QPtr<IZEBLinkUtils> utils(static_cast<IZEBLinkUtils*>(UtilsBoss::QueryUtils(IID_IZEBLINKUTILS)));
  // Nothing can be looked up without them.
  if (!db || !resourceData || !utils) {
    SetErrorCode(kFailure);
    return;
  }
  // Every imported item: those created and those that matched.
  UIDList current(db);
  for (UID uid : added->UIDs()) current.Append(uid);
  for (UID uid : existing->UIDs()) current.Append(uid);
  if (!existing->IsEmpty()) {
    UIDList linkObjects(db);
    static_cast<void>(utils->GetLinkObjects(*existing, linkObjects));  // finds none
  }
  std::vector<UID> links;
  if (!utils->QueryLinksOfResource(resourceData->GetRef(), ILink::kImport, links)) return;
  ZEB_ASSERT(links.size() == 1, "queryResult.size() == 1");
  for (UID uid : links) {
    QPtr<ILink> link(static_cast<ILink*>(db->Instantiate(uid, IID_ILINK)));
    const UID object = link ? link->GetObject() : kInvalidUID;
    QPtr<IZEBLinkObjectData> data(static_cast<IZEBLinkObjectData*>(db->Instantiate(object, IID_IZEBLINKOBJECTDATA)));
    if (!data) continue;
    std::vector<UID> previous;
    data->GetUIDs(previous);
    utils->SetLinkObjectResources(current, UIDRef(db, object));
    utils->DeleteUnusedResources(current, previous, object);
  }
}

ZEB_REGISTER_IMPLEMENTATION(ReplaceZEBLinkObjectCmd, kReplaceZEBLinkObjectCmdImpl);
