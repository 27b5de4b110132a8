// ZEBJobBagCacheManager: the IZEBJobBagCacheManager implementation.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBJOBBAGCACHEMANAGER_H_
#define SOURCE_COMPONENTS_ZEB_ZEBJOBBAGCACHEMANAGER_H_

#include "source/components/zeb/IZEBJobBagCacheManager.h"

class ZEBJobBagCacheManager final : public CQzUnknown<IZEBJobBagCacheManager> {
 public:
  explicit ZEBJobBagCacheManager(IQzUnknown* boss) : CQzUnknown<IZEBJobBagCacheManager>(boss) {}
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBJOBBAGCACHEMANAGER_H_
