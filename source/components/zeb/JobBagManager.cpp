#include "source/components/zeb/JobBagManager.h"

#include <algorithm>

#include "platform/host/DataBase.h"
#include "platform/host/ObjectModel.h"
#include "source/components/zeb/JobBag.h"
#include "source/components/zeb/ZEBConversions.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"
#include "zeblib/RollbackGuard.h"

namespace {

int32_t InitFlagsForOptions(int32_t options) {
  const bool package = options & kJobBagURINamesPackage;
  if (options & kJobBagOpenFromCache) return package ? kJobBagOpenCachedPackage : kJobBagOpenCachedManifest;
  return package ? kJobBagOpenPackage : kJobBagOpenManifest;
}

// Creating over a file would replace it: what is there was never listed
// here, and may be anything.
bool FileExists(const URI& uri) {
  FVFile file;
  return zeb::URIToFile(uri, file) && file.Exists();
}

bool Names(IJobBag* jobBag, const URI& uri) {
  URI root;
  // A job bag that no longer opens is passed over.
  if (!jobBag->GetRoot(root, nullptr)) return false;
  if (root == uri) return true;
  // A job bag opened from the cache, or exploded since, has the place it
  // was opened with as well.
  const auto* concrete = dynamic_cast<const JobBag*>(jobBag);
  return concrete && concrete->GetInitURI() == uri;
}

}  // namespace

JobBagManager::~JobBagManager() { ReleaseAll(); }

void JobBagManager::ReleaseAll() {
  for (IJobBag* jobBag : std::exchange(fJobBags, {})) jobBag->Release();
}

IJobBag* JobBagManager::Handed(uint32_t index) {
  IJobBag* jobBag = fJobBags[index];
  jobBag->AddRef();
  return jobBag;
}

IJobBag* JobBagManager::OpenJobBag(const URI& uri, int32_t options) {
  uint32_t index = 0;
  if (FindJobBag(uri, &index)) return Handed(index);
  return AddJobBag(InitFlagsForOptions(options), uri);
}

IJobBag* JobBagManager::CreateJobBag(const URI& uri, bool16 withPackage) {
  if (FindJobBag(uri, nullptr) || FileExists(uri)) return nullptr;
  return AddJobBag(withPackage ? kJobBagCreateWithPackage : kJobBagCreateManifestOnly, uri);
}

IJobBag* JobBagManager::CreatePackagedJobBag(const URI& uri) {
  if (FindJobBag(uri, nullptr) || FileExists(uri)) return nullptr;
  return AddJobBag(kJobBagCreatePackageFile, uri);
}

IJobBag* JobBagManager::GetJobBag(uint32_t index) { return index < fJobBags.size() ? Handed(index) : nullptr; }

IJobBag* JobBagManager::AddJobBag(int32_t flags, const URI& uri) {
  PreDirty();
  IDataBase* db = ::GetDataBase(fBoss);
  const UID uid = db ? db->NewUID(kJobBagBoss) : kInvalidUID;
  if (uid == kInvalidUID) return nullptr;
  zeblib::RollbackGuard forget([db, uid] { static_cast<void>(db->DeleteUID(uid)); });
  host::QPtr<IJobBag> jobBag(static_cast<IJobBag*>(db->Instantiate(uid, IID_IJOBBAG)));
  if (!jobBag || !jobBag->Initialize(flags, uri)) return nullptr;
  forget.Commit();
  jobBag->AddRef();
  fJobBags.push_back(jobBag.get());
  return jobBag.forget();
}

bool16 JobBagManager::RemoveJobBagAt(uint32_t index) {
  if (index >= fJobBags.size()) return kFalse;
  PreDirty();
  IJobBag* jobBag = fJobBags[index];
  const UID uid = ::GetUID(jobBag);
  fJobBags.erase(fJobBags.begin() + index);
  jobBag->Release();
  // Callers that still hold the job bag keep it, outside the database.
  if (IDataBase* db = ::GetDataBase(fBoss)) static_cast<void>(db->DeleteUID(uid));
  return kTrue;
}

bool16 JobBagManager::RemoveJobBag(IQzUnknown* object) {
  uint32_t index = 0;
  return IndexOfJobBag(object, &index) ? RemoveJobBagAt(index) : kFalse;
}

bool16 JobBagManager::IndexOfJobBag(IQzUnknown* object, uint32_t* index) {
  host::QPtr<IJobBag> jobBag(object, IID_IJOBBAG);
  const auto found = std::find(fJobBags.begin(), fJobBags.end(), jobBag.get());
  if (!jobBag || found == fJobBags.end()) return kFalse;
  if (index) *index = static_cast<uint32_t>(found - fJobBags.begin());
  return kTrue;
}

bool16 JobBagManager::FindJobBag(const URI& uri, uint32_t* index) {
  for (uint32_t i = 0; i < fJobBags.size(); ++i) {
    if (!Names(fJobBags[i], uri)) continue;
    if (index) *index = i;
    return kTrue;
  }
  return kFalse;
}

void JobBagManager::ReadWrite(IQzStream* stream, ImplementationID) {
  if (!stream->IsReading()) {
    int32_t count = static_cast<int32_t>(fJobBags.size());
    stream->XferInt32(count);
    for (IJobBag* jobBag : fJobBags) {
      UID uid = ::GetUID(jobBag);
      stream->XferReference(uid);
    }
    return;
  }
  ReleaseAll();
  int32_t count = 0;
  stream->XferInt32(count);
  IDataBase* db = ::GetDataBase(fBoss);
  for (int32_t i = 0; db && i < count && stream->GetStreamState() == kStreamStateGood; ++i) {
    UID uid = kInvalidUID;
    stream->XferReference(uid);
    if (stream->GetStreamState() != kStreamStateGood) break;
    // A UID that is no job bag any more would be asked for its root later,
    // and one listed twice would outlive its removal.
    host::QPtr<IJobBag> jobBag(static_cast<IJobBag*>(db->Instantiate(uid, IID_IJOBBAG)));
    if (!jobBag || std::find(fJobBags.begin(), fJobBags.end(), jobBag.get()) != fJobBags.end()) continue;
    fJobBags.push_back(jobBag.forget());
  }
}

ZEB_REGISTER_IMPLEMENTATION(JobBagManager, kJobBagManagerImpl);
