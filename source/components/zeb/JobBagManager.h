// JobBagManager: the IJobBagManager implementation on the session, a list
// of job-bag objects of the session database, each holding one reference.
//
// Its persistent data is the list's UIDs; each job bag reads its own data
// back when the list instantiates it again. A job bag is added only once it
// has opened or been created; a failed one leaves no UID behind.
#ifndef SOURCE_COMPONENTS_ZEB_JOBBAGMANAGER_H_
#define SOURCE_COMPONENTS_ZEB_JOBBAGMANAGER_H_

#include <vector>

#include "source/components/zeb/IJobBag.h"
#include "source/components/zeb/IJobBagManager.h"

class JobBagManager final : public CQzUnknown<IJobBagManager> {
 public:
  explicit JobBagManager(IQzUnknown* boss) : CQzUnknown<IJobBagManager>(boss) {}
  ~JobBagManager() override;
  JobBagManager(const JobBagManager&) = delete;
  JobBagManager& operator=(const JobBagManager&) = delete;

  IJobBag* OpenJobBag(const URI& uri, int32_t options) override;
  IJobBag* CreateJobBag(const URI& uri, bool16 withPackage) override;
  IJobBag* CreatePackagedJobBag(const URI& uri) override;
  uint32_t GetJobBagCount() override { return static_cast<uint32_t>(fJobBags.size()); }
  IJobBag* GetJobBag(uint32_t index) override;
  bool16 RemoveJobBagAt(uint32_t index) override;
  bool16 RemoveJobBag(IQzUnknown* object) override;
  bool16 IndexOfJobBag(IQzUnknown* object, uint32_t* index) override;
  bool16 FindJobBag(const URI& uri, uint32_t* index) override;

  void ReadWrite(IQzStream* stream, ImplementationID id);

 private:
  // A new listed job bag initialised with `flags`, with a reference for
  // the caller; null when it does not initialise.
  IJobBag* AddJobBag(int32_t flags, const URI& uri);
  // The listed job bag at `index` with a reference for the caller.
  IJobBag* Handed(uint32_t index);
  void ReleaseAll();

  std::vector<IJobBag*> fJobBags;
};

#endif  // SOURCE_COMPONENTS_ZEB_JOBBAGMANAGER_H_
