/*
 * Borrows the transfer bytes from the object's holder for the Open of both stream classes, and
 * registers those classes with the host.
 */
#include "source/components/zeb/UCFStream.h"

#include "platform/host/HostIDs.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"

namespace zeb {

bool16 TakeHeldXferBytes(IQzUnknown* obj, IXferBytes*& bytes) {
  host::QPtr<IXferBytesHolder> holder(obj, IID_IXFERBYTESHOLDER);
  // Here bytes keeps its old value; a holder with nothing sets it to null.
  if (!holder) return kFalse;
  bytes = holder->GetXferBytes();
  return bytes ? kTrue : kFalse;
}

}  // namespace zeb

ZEB_REGISTER_IMPLEMENTATION(UCFStreamRead, kUCFStreamReadImpl);
ZEB_REGISTER_IMPLEMENTATION(UCFStreamWrite, kUCFStreamWriteImpl);
