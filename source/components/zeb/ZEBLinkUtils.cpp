/*
 * Answers link queries through the document's link manager, and keeps link objects and their
 * resources in step with a file. After an import, UpdateAssetLinks goes from the stream to the
 * file, its URI and its link resource, then ReplaceLinkObjects splits the imported items into
 * existing and new and runs a command on them. DeleteUnusedResources uses the reference index to
 * find resources that nothing else holds and lets the resource types delete them.
 */
#include "source/components/zeb/ZEBLinkUtils.h"

#include <algorithm>
#include <memory>

#include "platform/host/Commands.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ReferenceIndex.h"
#include "platform/host/Session.h"
#include "platform/host/URIUtils.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"
#include "source/components/zeb/ZEBResourceKinds.h"

using host::QPtr;

namespace {

// The host's flags of a link query.
constexpr uint32_t kLinkQueryFlags = 0x101;

QPtr<ILinkManager> LinkManager(IDataBase* db) {
  return QPtr<ILinkManager>(db ? static_cast<ILinkManager*>(db->Instantiate(db->GetRootUID(), IID_ILINKMANAGER))
                               : nullptr);
}

bool16 RunQuery(IDataBase* db, const LinkQuery& query, std::vector<UID>& out) {
  // Cleared first, so that a missing link manager leaves an empty list and not an earlier answer.
  out.clear();
  QPtr<ILinkManager> manager = LinkManager(db);
  if (!manager) {
    ZEB_ASSERT(false, "iLinkManager != nil");
    return kFalse;
  }
  out = manager->RunQuery(query, kLinkQueryFlags);
  return out.empty() ? kFalse : kTrue;
}

// The link manager's lookup for each listed UID, appended to `out`.
template <class Lookup>
bool16 QueryEach(const UIDList& uids, UIDList& out, Lookup lookup) {
  // The caller's list is replaced, not extended, and takes the database of the input.
  out = UIDList(uids.GetDataBase());
  QPtr<ILinkManager> manager = LinkManager(uids.GetDataBase());
  if (!manager) return kFalse;
  for (UID uid : uids.UIDs()) {
    for (UID link : lookup(manager.get(), uid)) out.Append(link);
  }
  return out.IsEmpty() ? kFalse : kTrue;
}

// Whether an entry of the reference index keeps the resource: every
// referrer counts but the link object being brought in line and the links.
bool KeepsResource(const ReferenceEntry& entry, UID owner) {
  if (entry.implementation == kLinkImpl) return false;
  // Both halves must match. With owner 40, a data entry from referrer 40 is passed over, but one
  // from link object 41 keeps the resource.
  return !(entry.implementation == kZEBLinkObjectDataImpl && entry.referrer == owner);
}

bool IsReferenced(const ReferenceTable& table, UID uid, UID owner) {
  std::unique_ptr<ReferenceIterator> iterator = table.NewIterator(0, 0);
  iterator->Seek(ReferenceKey(uid));
  // The iterator may go on past this UID's entries; they end where the key does.
  for (ReferenceEntry entry; iterator->Next(entry) && ReferredUID(entry.key) == uid;) {
    if (KeepsResource(entry, owner)) return true;
  }
  return false;
}

}  // namespace

HostError ZEBLinkUtils::UpdateAssetLinks(IQzStream* stream, const UIDList& imported, const UIDList& newItems,
                                         int32_t, int32_t) {
  IDataBase* db = imported.GetDataBase();
  QPtr<ILinkManager> manager = LinkManager(db);
  if (!manager) return kFailure;
  QPtr<IFileStreamData> fileData(stream, IID_IFILESTREAMDATA);
  if (!fileData) {
    ZEB_ASSERT(false, "iFileStreamData != nil");
    return kFailure;
  }
  QPtr<IURIUtils> uriUtils(static_cast<IURIUtils*>(UtilsBoss::QueryUtils(IID_IURIUTILS)));
  URI uri;
  if (!uriUtils || !uriUtils->FileToURI(fileData->GetFile(), uri)) {
    ZEB_ASSERT(false, "the imported file has no URI");
    return kFailure;
  }
  // Stays in scope until the function returns, so the command run by ReplaceLinkObjects falls
  // inside it.
  CmdUtils::AutoUndoSequencePtr sequence(db);
  // A lookup only: a file the document does not link to gets no resource.
  const UID resource = manager->ResourceForURI(uri, kLinkQueryFlags, 1);
  if (resource == kInvalidUID) {
    ZEB_ASSERT(false, "linkResourceUID != kInvalidUID");
    return kFailure;
  }
  std::vector<UID> links;
  // The links found are not used further; the query only proves that the resource has an import
  // link before its link objects are replaced.
  if (!QueryLinksOfResource(UIDRef(db, resource), ILink::kImport, links)) {
    ZEB_ASSERT(false, "No Import Link Found with Link Asset");
    return kFailure;
  }
  return ReplaceLinkObjects(imported, newItems, resource);
}

HostError ZEBLinkUtils::ReplaceLinkObjects(const UIDList& imported, const UIDList& newItems, UID linkResource) {
  QPtr<ICommand> command(CmdUtils::CreateCommand(kReplaceZEBLinkObjectCmdBoss));
  if (!command) return kFailure;
  // The new items are taken out of a copy of the imported ones: imported 10, 11, 12 with new 11
  // leaves 10 and 12 as existing. A new item that was not imported is asserted on, removes nothing
  // and is still passed on as new.
  std::vector<UID> existing = imported.UIDs();
  for (UID uid : newItems.UIDs()) {
    const auto location = std::find(existing.begin(), existing.end(), uid);
    ZEB_ASSERT(location != existing.end(), "location >= 0");
    if (location != existing.end()) existing.erase(location);
  }
  if (QPtr<IUIDListData> data(command.get(), IID_IZEBEXISTINGUIDLISTDATA); data) {
    auto list = std::make_unique<UIDList>(imported.GetDataBase());
    for (UID uid : existing) list->Append(uid);
    // The call to release() ends this function's ownership; the list is the command data's from
    // here.
    data->Set(list.release());
  }
  if (QPtr<IUIDListData> data(command.get(), IID_IZEBNEWUIDLISTDATA); data) data->Set(new UIDList(newItems));
  if (QPtr<IUIDData> data(command.get(), IID_IUIDDATA); data) data->Set(UIDRef(imported.GetDataBase(), linkResource));
  return CmdUtils::ProcessCommand(command.get());
}

// The output list is left untouched, so callers must go by the answer and not by the list.
bool16 ZEBLinkUtils::GetLinkResources(const UIDList& items, UIDList&) {
  ZEB_ASSERT(items.Length() > 0, "sourceItemList.Length() > 0");
  UIDList linkObjects(items.GetDataBase());
  // No link object is ever found, so there are no resources to give.
  static_cast<void>(GetLinkObjects(items, linkObjects));
  return kFalse;
}

bool16 ZEBLinkUtils::QueryLinksOfResource(const UIDRef& resource, ILink::LinkType type, std::vector<UID>& out) {
  LinkQuery query;
  query.SetResource(resource.GetUID());
  query.SetLinkType(type);
  return RunQuery(resource.GetDataBase(), query, out);
}

// Unlike the single-resource query, this one takes no link type, so its answer is not filtered by
// type.
bool16 ZEBLinkUtils::QueryLinksOfResources(const UIDList& resources, UIDList& out) {
  return QueryEach(resources, out, [](ILinkManager* manager, UID uid) { return manager->LinksByResource(uid, 0); });
}

bool16 ZEBLinkUtils::QueryLinksOfObject(const UIDRef& object, ILink::LinkType type, std::vector<UID>& out) {
  LinkQuery query;
  query.SetObject(object.GetUID());
  query.SetLinkType(type);
  return RunQuery(object.GetDataBase(), query, out);
}

bool16 ZEBLinkUtils::QueryLinksOfObjects(const UIDList& objects, UIDList& out) {
  return QueryEach(objects, out, [](ILinkManager* manager, UID uid) { return manager->LinksByObject(uid); });
}

bool16 ZEBLinkUtils::QueryLinksOfType(IDataBase* db, ILink::LinkType type, std::vector<UID>& out) {
  LinkQuery query;
  query.SetLinkType(type);
  return RunQuery(db, query, out);
}

void ZEBLinkUtils::DeleteUnusedResources(const UIDList& current, const std::vector<UID>& previous, UID owner) {
  IDataBase* db = current.GetDataBase();
  QPtr<IReferenceIndex> index(db ? static_cast<IReferenceIndex*>(db->Instantiate(db->GetRootUID(), IID_IREFERENCEINDEX))
                                 : nullptr);
  if (!index) return;
  const ReferenceTable& table = index->GetReferenceTable();
  // Deciding comes before deleting, so references are judged as they stood at the start. With
  // previous 5, 6, 7, 7 and current 6, the candidates are 5 and 7, the latter once. A resource
  // referred to by another candidate counts as referenced and stays.
  std::vector<UID> deletions;
  for (UID uid : previous) {
    if (current.Location(uid) >= 0 || !db->IsValidUID(uid)) continue;
    if (std::find(deletions.begin(), deletions.end(), uid) != deletions.end()) continue;
    if (!IsReferenced(table, uid, owner)) deletions.push_back(uid);
  }
  if (deletions.empty()) return;
  const std::vector<QPtr<IZEBResourceType>> kinds = zeb::ListResourceTypes();
  for (UID uid : deletions) {
    const UIDRef resource(db, uid);
    // The loop does not stop at a kind that handled the resource: once the UID is gone the
    // validity test ends it, and after a failed deletion a later kind may still try.
    for (const QPtr<IZEBResourceType>& kind : kinds) {
      // An earlier deletion may have taken this one with it.
      if (!db->IsValidUID(uid)) break;
      if (!kind->HandlesResource(resource)) continue;
      static_cast<void>(kind->DeleteResource(resource));  // a resource that stays is no harm done
    }
  }
}

// True at the first item whose link resource has status 0, that has exactly one import link, and
// whose link has status 0 as well. An item with two import links is passed over, as is one with
// none; an empty list gives kFalse.
bool16 ZEBLinkUtils::HasImportedLinkResource(const UIDList& items) {
  IDataBase* db = items.GetDataBase();
  for (size_t i = 0; i < items.Length(); ++i) {
    QPtr<ILinkResource> resource(static_cast<ILinkResource*>(items.GetRef(i).Instantiate(IID_ILINKRESOURCE)));
    if (!resource || resource->GetStatus() != 0) continue;
    std::vector<UID> links;
    if (!QueryLinksOfResource(items.GetRef(i), ILink::kImport, links) || links.size() != 1) continue;
    QPtr<ILink> link(static_cast<ILink*>(db->Instantiate(links.front(), IID_ILINK)));
    if (link && link->GetStatus() == 0) return kTrue;
  }
  return kFalse;
}

ZEB_REGISTER_IMPLEMENTATION(ZEBLinkUtils, kZEBLinkUtilsImpl);
