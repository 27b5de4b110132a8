#include "source/components/zeb/ZEBExportPolicyData.h"

#include <algorithm>

#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"

void ZEBExportPolicyData::AddUID(UID uid) {
  if (std::find(fUIDs.begin(), fUIDs.end(), uid) == fUIDs.end()) fUIDs.push_back(uid);
}

void ZEBExportPolicyData::GetUIDs(UIDList& out) {
  out.Clear();
  for (UID uid : fUIDs) out.Append(uid);
}

ZEB_REGISTER_IMPLEMENTATION(ZEBExportPolicyData, kZEBExportPolicyDataImpl);
