#include "source/components/zeb/ZEBImportResultsData.h"

#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"

void ZEBImportResultsData::Clear() {
  fImportedItems = UIDList();
  fNewItems = UIDList();
  fNames.clear();
  fSelfIDs.clear();
  fSecondarySelfIDs.clear();
}

ZEB_REGISTER_IMPLEMENTATION(ZEBImportResultsData, kZEBImportResultsDataImpl);
