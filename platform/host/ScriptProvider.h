// Script providers (IID_ISCRIPTPROVIDER): the code that answers script
// methods and properties for the objects of a module.
//
// A provider is a class that declares the script provider service; the
// host offers a method to each provider in turn (RunScriptMethod) and the
// first that does not answer kScriptErrorNotHandled has answered it.
// CScriptProvider is the base a module's provider derives from: every
// operation it does not override leaves the request to the next provider,
// and the pre- and post-access calls succeed without doing anything.
#ifndef PLATFORM_HOST_SCRIPTPROVIDER_H_
#define PLATFORM_HOST_SCRIPTPROVIDER_H_

#include <vector>

#include "platform/host/HostIDs.h"
#include "platform/host/Script.h"
#include "platform/host/ScriptRequestData.h"
#include "platform/host/Types.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

// The provider does not know the method or property.
constexpr HostError kScriptErrorNotHandled = 0x00F00501;

class IScriptProvider : public IQzUnknown {
 public:
  virtual HostError HandleMethod(ScriptID method, IScriptRequestData* request, IScript* target) = 0;
  virtual HostError HandleMethodOnObjects(ScriptID method, IScriptRequestData* request,
                                          const std::vector<IScript*>& targets) = 0;
  // An object of the type below `parent` that the request names.
  virtual HostError GetObject(ScriptID objectType, IScriptRequestData* request, IScript* parent) = 0;
  virtual HostError AccessProperty(ScriptID property, IScriptRequestData* request, IScript* target) = 0;
  virtual HostError AccessPropertyOnObjects(ScriptID property, IScriptRequestData* request,
                                            const std::vector<IScript*>& targets) = 0;
  virtual HostError AccessProperties(IScriptRequestData* request, IScript* target) = 0;
  virtual HostError PreAccessProperty(ScriptID property, IScriptRequestData* request, IScript* target) = 0;
  virtual HostError PostAccessProperty(ScriptID property, IScriptRequestData* request, IScript* target) = 0;
  virtual HostError PreAccessProperties(IScriptRequestData* request, IScript* target) = 0;
  virtual HostError PostAccessProperties(IScriptRequestData* request, IScript* target) = 0;
  virtual HostError AccessParent(IScriptRequestData* request, IScript* target) = 0;

 protected:
  ~IScriptProvider() = default;
};

class CScriptProvider : public CQzUnknown<IScriptProvider> {
 public:
  explicit CScriptProvider(IQzUnknown* boss) : CQzUnknown<IScriptProvider>(boss) {}

  HostError HandleMethod(ScriptID, IScriptRequestData*, IScript*) override { return kScriptErrorNotHandled; }
  HostError HandleMethodOnObjects(ScriptID, IScriptRequestData*, const std::vector<IScript*>&) override {
    return kScriptErrorNotHandled;
  }
  HostError GetObject(ScriptID, IScriptRequestData*, IScript*) override { return kScriptErrorNotHandled; }
  HostError AccessProperty(ScriptID, IScriptRequestData*, IScript*) override { return kScriptErrorNotHandled; }
  HostError AccessPropertyOnObjects(ScriptID, IScriptRequestData*, const std::vector<IScript*>&) override {
    return kScriptErrorNotHandled;
  }
  HostError AccessProperties(IScriptRequestData*, IScript*) override { return kScriptErrorNotHandled; }
  HostError PreAccessProperty(ScriptID, IScriptRequestData*, IScript*) override { return kSuccess; }
  HostError PostAccessProperty(ScriptID, IScriptRequestData*, IScript*) override { return kSuccess; }
  HostError PreAccessProperties(IScriptRequestData*, IScript*) override { return kSuccess; }
  HostError PostAccessProperties(IScriptRequestData*, IScript*) override { return kSuccess; }
  HostError AccessParent(IScriptRequestData*, IScript*) override { return kScriptErrorNotHandled; }
};

namespace host {

// Offers the method to every provider of the script provider service, in
// the order their classes were declared; the first answer other than
// kScriptErrorNotHandled is the result. kScriptErrorNotHandled when no
// provider knows the method. `target` may be null for a method of the
// application.
HostError RunScriptMethod(ScriptID method, IScriptRequestData* request, IScript* target);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_SCRIPTPROVIDER_H_
