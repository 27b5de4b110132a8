#include "source/components/zeb/JobBagPrefs.h"

#include "source/components/zeb/ZEBRegistration.h"

ZEB_REGISTER_IMPLEMENTATION(JobBagPrefs, kJobBagPrefsImpl);
