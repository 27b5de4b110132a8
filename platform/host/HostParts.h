// The host's own implementations and classes, declared at the start of
// every session. Internal to the host.
#ifndef PLATFORM_HOST_HOSTPARTS_H_
#define PLATFORM_HOST_HOSTPARTS_H_

#include "platform/host/Boss.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ImplementationRegistry.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

namespace host {

template <class Impl>
void RegisterHostImplementation(ImplementationID id) {
  using Procs = ImplementationProcs<Impl>;
  AddImplementation({kHostPluginID, id, &Procs::Create, &Procs::Destroy, &Procs::Size,
                     Procs::ReadWriteProc(), nullptr, nullptr});
}

// Each registers its implementations and declares its classes.
void RegisterSessionParts();
void RegisterStreamParts();
void RegisterURIUtilsParts();
// Documents, their resources, their utilities and commands, the service
// registry and the FVX service.
void RegisterDocumentParts();
// The file data that modules put on their classes.
void RegisterFileDataParts();

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_HOSTPARTS_H_
