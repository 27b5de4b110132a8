#include "source/components/zeb/ZEBJobBagCacheManager.h"

#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"

ZEB_REGISTER_IMPLEMENTATION(ZEBJobBagCacheManager, kZEBJobBagCacheManagerImpl);
