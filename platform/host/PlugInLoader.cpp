/*
 * Ties a mapped module to its registrations, so that its code is unmapped only once no record or
 * live object depends on it.
 */
#include "platform/host/PlugInLoader.h"

#include <dlfcn.h>

#include "platform/host/Assert.h"
#include "platform/host/ImplementationRegistry.h"

namespace host {

std::unique_ptr<PlugInModule> PlugInModule::Open(const std::string& path, std::string* error) {
  // RTLD_NOW makes an unresolved symbol fail here instead of at some later call; RTLD_LOCAL keeps
  // the module's symbols from serving modules loaded after it.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) *error = ::dlerror();
    return nullptr;
  }
  auto getPlugIn = reinterpret_cast<GetPlugInProc>(::dlsym(handle, kGetPlugInSymbol));
  IPlugIn* plugIn = getPlugIn ? getPlugIn() : nullptr;
  if (!plugIn) {
    if (error) *error = "the module has no plug-in";
    ::dlclose(handle);
    return nullptr;
  }
  return std::unique_ptr<PlugInModule>(new PlugInModule(handle, plugIn));
}

PlugInModule::~PlugInModule() {
  if (started_) Stop();
  // Stop keeps the records of objects that still live; those may be gone by
  // now, and no record may outlive the code it leads to.
  if (everStarted_ && !UnregisterPlugIn(id_)) {
    ASSERT_FUNC("PlugInModule: objects of the module live on; it stays mapped",
                "platform/host/PlugInLoader", __LINE__);
    return;
  }
  ::dlclose(handle_);
}

bool PlugInModule::Start(PluginID id, const std::vector<ClassDeclaration>& resources) {
  DeclareClasses(resources);
  id_ = id;
  plugIn_->SetPluginID(id);
  // Set before Load, so that a module whose Load fails still gets its Unload from Stop or the
  // destructor.
  started_ = true;
  everStarted_ = true;
  ISession* session = GetExecutionContextSession();
  if (!plugIn_->Load(session)) return false;
  plugIn_->LoadFactories(id, session);
  return true;
}

bool PlugInModule::Stop() {
  if (!started_) return false;
  started_ = false;
  const bool unloaded = plugIn_->Unload();
  // A refusal here is not an error: the records stay, and the destructor tries again.
  UnregisterPlugIn(id_);
  return unloaded;
}

}  // namespace host
