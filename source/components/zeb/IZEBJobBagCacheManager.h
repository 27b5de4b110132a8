// IZEBJobBagCacheManager (IID_IZEBJOBBAGCACHEMANAGER, on the utilities
// object): the place of the per-user job-bag cache in the object model. It
// has no operations: the cache itself is the library's process-wide
// JobBagCacheManager.
#ifndef SOURCE_COMPONENTS_ZEB_IZEBJOBBAGCACHEMANAGER_H_
#define SOURCE_COMPONENTS_ZEB_IZEBJOBBAGCACHEMANAGER_H_

#include "platform/host/Unknown.h"

class IZEBJobBagCacheManager : public IQzUnknown {
 protected:
  ~IZEBJobBagCacheManager() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IZEBJOBBAGCACHEMANAGER_H_
