/*
 * Keeps a link object's UID list and import policy, and streams them. Setters mark the object
 * dirty ahead of a real change and do nothing for an equal value; ReadWrite serves both directions
 * and passes reading to Read, which must take the fields in the order they are written.
 */
#include "source/components/zeb/ZEBLinkObjectData.h"

#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"

void ZEBLinkObjectData::GetUIDs(std::vector<UID>& out) {
  if (&out != &fUIDs) out = fUIDs;
}

void ZEBLinkObjectData::SetUIDs(const std::vector<UID>& uids) {
  // The comparison includes order: 3, 7 replaced by 7, 3 is a change.
  if (uids == fUIDs) return;
  PreDirty();
  fUIDs = uids;
}

ClassID ZEBLinkObjectData::GetImportPolicy(ClassID& out) {
  out = fPolicy;
  return out;
}

void ZEBLinkObjectData::SetImportPolicy(ClassID policy) {
  if (policy == fPolicy) return;
  PreDirty();
  fPolicy = policy;
}

void ZEBLinkObjectData::ReadWrite(IQzStream* stream, ImplementationID) {
  if (stream->IsReading()) {
    Read(stream);
    return;
  }
  int32_t count = static_cast<int32_t>(fUIDs.size());
  stream->XferInt32(count);
  for (UID& uid : fUIDs) stream->XferReference(uid);
  stream->XferID(fPolicy);
}

void ZEBLinkObjectData::Read(IQzStream* stream) {
  fUIDs.clear();
  fPolicy = 0;
  int32_t count = 0;
  stream->XferInt32(count);
  // Gathered in locals, so a read that fails partway does not leave half a list in the fields.
  std::vector<UID> uids;
  // No reservation from the count: a damaged one must not decide how much
  // memory a read takes, and the data's end ends the loop.
  for (int32_t i = 0; i < count && stream->GetStreamState() == kStreamStateGood; ++i) {
    UID uid = kInvalidUID;
    stream->XferReference(uid);
    uids.push_back(uid);
  }
  ClassID policy = 0;
  stream->XferID(policy);
  if (stream->GetStreamState() != kStreamStateGood) {
    ZEB_ASSERT(false, "link object data is unreadable");
    return;
  }
  fUIDs = std::move(uids);
  fPolicy = policy;
}

ZEB_REGISTER_IMPLEMENTATION(ZEBLinkObjectData, kZEBLinkObjectDataImpl);
