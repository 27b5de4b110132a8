// The module's one list of implementation records.
//
// Each registered implementation has one static record. RegisterImplementation
// fills it and pushes it on the head of the list while the module's static
// objects are initialised, so the list holds the newest record first; the
// order between translation units is the linker's. The head is a constant-
// initialised pointer and records need no constructor, so a push can never
// run before the list exists. LoadFactories hands the list to the host.
#ifndef SOURCE_PUBLIC_LIBS_PUBLICLIB_PLUGINS_IMPLEMENTATIONREGISTRATION_H_
#define SOURCE_PUBLIC_LIBS_PUBLICLIB_PLUGINS_IMPLEMENTATIONREGISTRATION_H_

#include "platform/host/ImplementationRegistry.h"

struct ImplementationRegistration {
  ImplementationID fImplementationID;
  CreateImplementationProc fCreate;
  DestroyImplementationProc fDestroy;
  SizeImplementationProc fSize;
  ReadWriteImplementationProc fReadWrite;
  ReservedImplementationProc fReserved1;
  ReservedImplementationProc fReserved2;
  ImplementationRegistration* fNext;
};

ImplementationRegistration& RegisterImplementation(ImplementationRegistration& record,
                                                   ImplementationID id,
                                                   CreateImplementationProc create,
                                                   DestroyImplementationProc destroy,
                                                   SizeImplementationProc size,
                                                   ReadWriteImplementationProc readWrite,
                                                   ReservedImplementationProc reserved1,
                                                   ReservedImplementationProc reserved2);

// The newest record, or null while none is registered.
ImplementationRegistration* GetImplementationRegistrations();

#endif  // SOURCE_PUBLIC_LIBS_PUBLICLIB_PLUGINS_IMPLEMENTATIONREGISTRATION_H_
