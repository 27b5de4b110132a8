// The SDK's base of a module's plug-in object.
//
// It keeps the plug-in identifier and gives the defaults of the plug-in
// interface; LoadFactories hands the module's registration list to the
// session's implementation registry. Nothing here throws.
#ifndef SOURCE_PUBLIC_LIBS_PUBLICLIB_PLUGINS_PLUGIN_H_
#define SOURCE_PUBLIC_LIBS_PUBLICLIB_PLUGINS_PLUGIN_H_

#include "platform/host/IPlugIn.h"

class PlugIn : public IPlugIn {
 public:
  constexpr PlugIn() = default;
  ~PlugIn() override = default;

  // Reports a null session and succeeds.
  bool Load(ISession* theSession) override;
  bool Unload() override { return true; }
  bool Op3() override { return false; }
  bool Op4() override { return true; }
  void Op5() override {}
  PluginID GetPluginID() override { return fPluginID; }
  void SetPluginID(PluginID id) override { fPluginID = id; }
  FVFile GetResourceFile() override;
  // Reports a null session and goes on; reports a session without a
  // registry and registers nothing.
  void LoadFactories(PluginID id, ISession* theSession) override;

 private:
  PluginID fPluginID = 0;
};

#endif  // SOURCE_PUBLIC_LIBS_PUBLICLIB_PLUGINS_PLUGIN_H_
