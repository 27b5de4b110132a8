/*
 * Links caller-owned records into one list through their own fNext fields, so registering
 * allocates nothing. Callers walk from the head to null.
 */
#include "source/public/libs/publiclib/plugins/ImplementationRegistration.h"

namespace {

constinit ImplementationRegistration* gRegistrations = nullptr;

}  // namespace

ImplementationRegistration& RegisterImplementation(ImplementationRegistration& record,
                                                   ImplementationID id,
                                                   CreateImplementationProc create,
                                                   DestroyImplementationProc destroy,
                                                   SizeImplementationProc size,
                                                   ReadWriteImplementationProc readWrite,
                                                   ReservedImplementationProc reserved1,
                                                   ReservedImplementationProc reserved2) {
  // The old head goes into fNext before gRegistrations moves: registering A and then B gives B, A,
  // null. A record must be pushed only once, since pushing the head again would link it to itself.
  record = {id, create, destroy, size, readWrite, reserved1, reserved2, gRegistrations};
  gRegistrations = &record;
  return record;
}

ImplementationRegistration* GetImplementationRegistrations() { return gRegistrations; }
