#include "source/components/zeb/ZEBStreams.h"

#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"

ZEB_REGISTER_IMPLEMENTATION(ZEBImportStream, kZEBImportStreamImpl);
ZEB_REGISTER_IMPLEMENTATION(ZEBExportStream, kZEBExportStreamImpl);
