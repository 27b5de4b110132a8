// The plug-in object, the module's one export and its entry function.
//
// Load binds the host's shared-library binding and, through it, the shared
// XML parser; only a failed binding fails the load, a missing parser just
// leaves the shared-parser flag clear. Unload undoes both and destroys the
// job-bag cache. No exception leaves any of these for the host.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBPLUGIN_H_
#define SOURCE_COMPONENTS_ZEB_ZEBPLUGIN_H_

#include <cstdint>

#include "source/public/libs/publiclib/plugins/PlugIn.h"

class ZEBPlugIn : public PlugIn {
 public:
  constexpr ZEBPlugIn() = default;

  bool Load(ISession* theSession) override;
  bool Unload() override;
  FVFile GetResourceFile() override;
  void LoadFactories(PluginID id, ISession* theSession) override;

  // True while the host's shared XML parser is bound.
  bool16 IsSharedParserBound() const { return fSharedParserBound; }

 private:
  bool16 fSharedParserBound = kFalse;
};

namespace zeb {

// The module's plug-in object, for the plug-in's own code.
ZEBPlugIn& ThePlugIn();

constexpr uint32_t kProcessDetach = 0;
constexpr uint32_t kProcessAttach = 1;
constexpr uint32_t kSharedParserVersion = 0x07000000;

}  // namespace zeb

// Acts on process attach only, making the module's file the resource file;
// answers 1 (TRUE) for every reason.
int ZEBModuleEntry(uint32_t reason, const FVFile& modulePath);

extern "C" __attribute__((visibility("default"))) IPlugIn* GetPlugIn();

#endif  // SOURCE_COMPONENTS_ZEB_ZEBPLUGIN_H_
