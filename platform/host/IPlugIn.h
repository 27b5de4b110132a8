// The interface through which the host drives a loaded module.
//
// A module exports one function, GetPlugIn, that answers its plug-in
// object. The host gives it an identifier, loads it, takes its
// implementations, and at the end unloads it.
#ifndef PLATFORM_HOST_IPLUGIN_H_
#define PLATFORM_HOST_IPLUGIN_H_

#include "platform/host/Files.h"
#include "platform/host/Session.h"
#include "platform/host/Types.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IPlugIn {
 public:
  virtual bool Load(ISession* theSession) = 0;
  virtual bool Unload() = 0;
  // Three SDK members whose purpose modules leave to the SDK's defaults.
  virtual bool Op3() = 0;
  virtual bool Op4() = 0;
  virtual void Op5() = 0;
  virtual PluginID GetPluginID() = 0;
  virtual void SetPluginID(PluginID id) = 0;
  virtual FVFile GetResourceFile() = 0;
  virtual void LoadFactories(PluginID id, ISession* theSession) = 0;
  virtual ~IPlugIn() = default;
};

using GetPlugInProc = IPlugIn* (*)();
constexpr char kGetPlugInSymbol[] = "GetPlugIn";

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_IPLUGIN_H_
