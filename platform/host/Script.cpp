/*
 * Picks the interface pointer for a script object and compares script objects by the boss behind
 * them.
 */
#include "platform/host/Script.h"

#include "platform/host/Boss.h"
#include "platform/host/HostIDs.h"

IQzUnknown* CScript::InterfaceFor(InterfaceID iid) {
  // CScript has two IQzUnknown bases, so the cast must choose the one that matches the iid.
  if (iid == IID_ISCRIPTLABEL) return static_cast<IScriptLabel*>(this);
  return static_cast<IScript*>(this);
}

bool16 CScript::IsEqual(IScript* other) {
  return other && host::Boss::Of(other) == host::Boss::Of(fBoss) ? kTrue : kFalse;
}
