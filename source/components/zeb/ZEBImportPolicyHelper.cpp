#include "source/components/zeb/ZEBImportPolicyHelper.h"

#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"

ZEBImportPolicyHelper::~ZEBImportPolicyHelper() = default;

bool16 ZEBImportPolicyHelper::ImportsStories() const { return kFalse; }

ZEB_REGISTER_IMPLEMENTATION(ZEBImportPolicyHelper, kZEBImportPolicyHelperImpl);
