// Loading a module as the host does.
//
// Open maps the module and finds its one export, GetPlugIn. Start declares
// the module's class resources, gives the plug-in its identifier, loads it
// into the running session and, when that succeeds, takes its
// implementations. Stop unloads it and drops its registrations, keeping
// them while objects the module made still live; the destructor stops a
// started module, drops whatever registrations are left, and unmaps it,
// unless such objects still live, whose code must stay mapped.
#ifndef PLATFORM_HOST_PLUGINLOADER_H_
#define PLATFORM_HOST_PLUGINLOADER_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/host/IPlugIn.h"
#include "platform/host/ObjectModel.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

namespace host {

class PlugInModule {
 public:
  // Null, with the reason in *error, when the module cannot be mapped or
  // does not export GetPlugIn.
  static std::unique_ptr<PlugInModule> Open(const std::string& path, std::string* error = nullptr);
  ~PlugInModule();
  PlugInModule(const PlugInModule&) = delete;
  PlugInModule& operator=(const PlugInModule&) = delete;

  IPlugIn* GetPlugIn() const { return plugIn_; }
  // Load's answer.
  bool Start(PluginID id, const std::vector<ClassDeclaration>& resources = {});
  // Unload's answer; false as well when the module was not started.
  bool Stop();
  bool Started() const { return started_; }

 private:
  PlugInModule(void* handle, IPlugIn* plugIn) : handle_(handle), plugIn_(plugIn) {}

  void* handle_;
  IPlugIn* plugIn_;
  PluginID id_ = 0;
  bool started_ = false;
  // Only a module that was started can have made objects; until then id_
  // is the host's own identifier, whose objects say nothing of the module.
  bool everStarted_ = false;
};

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_PLUGINLOADER_H_
