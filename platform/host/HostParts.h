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

// Scripting's parts.
constexpr ImplementationID kScriptUtilsImpl = 0x00F00400;
constexpr ImplementationID kApplicationScriptStateImpl = 0x00F00401;
constexpr ImplementationID kSessionScriptStateImpl = 0x00F00402;
constexpr ImplementationID kFVXScriptingSessionImpl = 0x00F00403;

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
// Script providers' helpers, engines, feedback and FVX DOM scripting; also
// resets their state.
void RegisterScriptParts();
void NotePrepareDOMScripting(IQzUnknown* document, uint32_t flags, InterfaceID structure);
void RegisterFVXScriptingParts();
void ResetScriptEngines();
void ResetFeedback();
void ResetFVXScripting();

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_HOSTPARTS_H_
