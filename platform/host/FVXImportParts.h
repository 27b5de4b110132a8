// The import side's host parts: the session's ID registry, the FVX script
// utilities, the front-document utilities, script objects and the host's
// import policy helper. Internal to the host.
#ifndef PLATFORM_HOST_FVXIMPORTPARTS_H_
#define PLATFORM_HOST_FVXIMPORTPARTS_H_

#include "platform/host/Types.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

namespace host {

constexpr ImplementationID kIDRegistryImpl = 0x00F0031A;
constexpr ImplementationID kFVXScriptUtilsImpl = 0x00F0031B;
constexpr ImplementationID kLayoutUtilsImpl = 0x00F0031C;
constexpr ImplementationID kDocumentUtilsImpl = 0x00F0031D;
constexpr ImplementationID kScriptObjectImpl = 0x00F0031E;

// Registers the implementations and puts them on the session, the
// utilities object and every class of DOM elements.
void RegisterFVXImportParts();

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_FVXIMPORTPARTS_H_
