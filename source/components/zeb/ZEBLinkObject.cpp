/*
 * Moves document resources between a linked file and the document that holds the link. Both
 * directions read their settings from the IZEBLinkObjectData on the same boss, ask the link
 * resource for a stream, require file stream data on it, and leave the actual transfer to
 * IZEBUtils. Import stops at the first thing it lacks, while Export, once it has a write stream,
 * goes on to close it whatever the outcome.
 */
#include "source/components/zeb/ZEBLinkObject.h"

#include <vector>

#include "platform/host/DOMElement.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Session.h"
#include "source/components/zeb/IJobBagPrefs.h"
#include "source/components/zeb/IZEBLinkObjectData.h"
#include "source/components/zeb/IZEBUtils.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"

using host::QPtr;

namespace {

QPtr<IZEBUtils> Utils() { return QPtr<IZEBUtils>(static_cast<IZEBUtils*>(UtilsBoss::QueryUtils(IID_IZEBUTILS))); }

// The DOM element of the document whose database holds `object`.
QPtr<IDOMElement> DocumentRoot(IQzUnknown* object) {
  IDataBase* db = GetDataBase(object);
  QPtr<IQzUnknown> document(db ? db->Instantiate(db->GetRootUID(), IID_IDOCUMENT) : nullptr);
  return QPtr<IDOMElement>(document.get(), IID_IDOMELEMENT);
}

uint32_t SessionImportOptions() {
  QPtr<IJobBagPrefs> prefs(GetExecutionContextSession(), IID_IJOBBAGPREFS);
  return prefs ? prefs->GetImportOptions() : 0;
}

}  // namespace

ZEBLinkObject::~ZEBLinkObject() = default;

HostError ZEBLinkObject::Import(ILinkResource* resource) {
  if (!resource) {
    ZEB_ASSERT(false, "iLinkAsset != nil");
    return kFailure;
  }
  QPtr<IQzStream> stream(resource->QueryStream(kFalse));
  if (!stream) {
    ZEB_ASSERT(false, "iReadStream != nil");
    return kZEBLinkNoReadStreamError;
  }
  if (!QPtr<IQzUnknown>(stream.get(), IID_IFILESTREAMDATA)) return kZEBLinkNoFileStreamDataError;
  QPtr<IDOMElement> root = DocumentRoot(resource);
  if (!root) {
    // The import needs a root to bring anything in.
    ZEB_ASSERT(false, "iRootElement != nil");
    return kFailure;
  }
  ClassID policy = 0;
  // The policy stays 0 when the boss carries no link object data; the import still runs.
  if (QPtr<IZEBLinkObjectData> data(fBoss, IID_IZEBLINKOBJECTDATA); data) data->GetImportPolicy(policy);
  QPtr<IZEBUtils> utils = Utils();
  if (!utils) return kFailure;
  // The stream goes with its reference, unclosed, as a read stream may.
  return utils->ImportResources(stream.get(), root.get(), policy, SessionImportOptions());
}

HostError ZEBLinkObject::Export(ILinkResource* resource) {
  if (!resource) {
    ZEB_ASSERT(false, "iLinkAsset != nil");
    return kFailure;
  }
  // The UIDs are checked and listed against the database of the link object itself, not the one of
  // the resource passed in.
  IDataBase* db = GetDataBase(fBoss);
  std::vector<UID> uids;
  if (QPtr<IZEBLinkObjectData> data(fBoss, IID_IZEBLINKOBJECTDATA); data) data->GetUIDs(uids);
  UIDList resources(db);
  for (UID uid : uids) {
    // With stored UIDs 5, 9 and 12 and 9 since deleted, the list becomes 5 and 12. Without a
    // database it stays empty and the export ends as a success.
    if (db && db->IsValidUID(uid)) resources.Append(uid);
  }
  // Asking for the write stream empties the file: with nothing to write,
  // the file keeps what it holds.
  if (resources.IsEmpty()) return kSuccess;
  QPtr<IQzStream> stream(resource->QueryStream(kTrue));
  if (!stream) {
    ZEB_ASSERT(false, "iWriteStream != nil");
    return kZEBLinkNoWriteStreamError;
  }
  // Holds for a stream without file stream data, so that this case too falls through to Close
  // instead of returning early.
  HostError result = kZEBLinkNoFileStreamDataError;
  QPtr<IZEBUtils> utils = Utils();
  if (QPtr<IQzUnknown>(stream.get(), IID_IFILESTREAMDATA)) {
    result = utils ? utils->ExportResources(0, resources, stream.get()) : kFailure;
  }
  stream->Close();
  return result;
}

ZEB_REGISTER_IMPLEMENTATION(ZEBLinkObject, kZEBLinkObjectImpl);
