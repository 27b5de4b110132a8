// Script engines and the host states that a running script changes.
//
// An engine (IScriptEngine) runs scripts: the host makes it active while
// one of its scripts works, and it says whether its scripts show alerts and
// whether a user is there to answer them. host::ScriptEngine is the
// stand-in's engine, counted by references, which remembers how often it
// was made active. The engine that FVX DOM scripting runs in is the
// session's current engine (SetCurrentScriptEngine): at first the host's
// own, interactive and showing alerts.
//
// Two boolean states (IBoolData) go with scripting: the application's
// (IID_IAPPLICATIONSCRIPTSTATE) and the session's (IID_ISESSIONSCRIPTSTATE).
// The stand-in has one application per session, so the application's
// interfaces are on the session object; both states start false with
// every session.
#ifndef PLATFORM_HOST_SCRIPTENGINE_H_
#define PLATFORM_HOST_SCRIPTENGINE_H_

#include <cstdint>

#include "platform/host/Types.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IScriptEngine : public IQzUnknown {
 public:
  virtual void SetActive(bool16 active) = 0;
  virtual bool16 IsActive() = 0;
  // The engine's scripts show alerts.
  virtual bool16 GetShowAlerts() = 0;
  // A user is there to answer; false for scripts run unattended.
  virtual bool16 IsInteractive() = 0;

 protected:
  ~IScriptEngine() = default;
};

// Borrowed, without a reference; null when no session runs.
IQzUnknown* GetExecutionContextApplication();

namespace host {

class ScriptEngine final : public IScriptEngine {
 public:
  // A new engine with one reference.
  static ScriptEngine* Make(bool showAlerts, bool interactive);

  // Itself for IID_ISCRIPTENGINE.
  IQzUnknown* QueryInterface(InterfaceID iid) override;
  void AddRef() override { ++count_; }
  void Release() override;

  void SetActive(bool16 active) override;
  bool16 IsActive() override { return active_ ? kTrue : kFalse; }
  bool16 GetShowAlerts() override { return showAlerts_ ? kTrue : kFalse; }
  bool16 IsInteractive() override { return interactive_ ? kTrue : kFalse; }

  int Activations() const { return activations_; }
  uint32_t References() const { return count_; }

 private:
  ScriptEngine(bool showAlerts, bool interactive) : showAlerts_(showAlerts), interactive_(interactive) {}
  ~ScriptEngine() = default;

  bool showAlerts_;
  bool interactive_;
  bool active_ = false;
  int activations_ = 0;
  uint32_t count_ = 1;
};

// Holds a reference to the engine (null for none) until replaced or until
// the next session starts with an engine of its own.
void SetCurrentScriptEngine(IScriptEngine* engine);
// With one reference, or null.
IScriptEngine* QueryCurrentScriptEngine();

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_SCRIPTENGINE_H_
