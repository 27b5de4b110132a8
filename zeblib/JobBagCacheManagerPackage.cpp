// ExplodeForEdit and Package: moving a job bag between its package and an
// exploded folder.
#include "zeblib/JobBagCacheManagerImpl.h"

namespace zeblib {

Result JobBagCacheManagerImpl::ExplodeForEdit(JobBag*, const TqFile&, SmartPtr<JobBag>*,
                                              ExplodeLocationResolver*, ExplodeConflictResolver*, bool) {
  return kResultFailed;
}

Result JobBagCacheManagerImpl::Package(JobBag*, const URI&, const PackageOptions&, PackageLocationResolver*) {
  return kResultFailed;
}

PackageWriter* JobBagCacheManagerImpl::CreateFilePackageWriter() { return nullptr; }

}  // namespace zeblib
