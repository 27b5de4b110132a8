/*
 * Keeps the current script engine and counts references to engines. One holder, CurrentEngine,
 * owns a reference to the current engine; setting, querying and resetting all go through it.
 * ResetScriptEngines puts a fresh interactive engine there, dropping the one held before.
 */
#include "platform/host/ScriptEngine.h"

#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"
#include "platform/host/Session.h"

IQzUnknown* GetExecutionContextApplication() { return GetExecutionContextSession(); }

namespace host {
namespace {

QPtr<IScriptEngine>& CurrentEngine() {
  static QPtr<IScriptEngine> engine;
  return engine;
}

}  // namespace

ScriptEngine* ScriptEngine::Make(bool showAlerts, bool interactive) {
  return new ScriptEngine(showAlerts, interactive);
}

IQzUnknown* ScriptEngine::QueryInterface(InterfaceID iid) {
  if (iid != IID_ISCRIPTENGINE) return nullptr;
  AddRef();
  return static_cast<IScriptEngine*>(this);
}

void ScriptEngine::Release() {
  // The count starts at 1 for the caller of Make, and the last Release deletes the engine, so it
  // must live on the heap.
  if (--count_ == 0) delete this;
}

void ScriptEngine::SetActive(bool16 active) {
  active_ = active != kFalse;
  // Counts each call that activates, even if the engine is active already; deactivating leaves the
  // count alone.
  if (active_) ++activations_;
}

void SetCurrentScriptEngine(IScriptEngine* engine) {
  // The new reference is taken before the old one is dropped, so setting the current engine again
  // cannot destroy it in between.
  if (engine) engine->AddRef();
  CurrentEngine().reset(engine);
}

IScriptEngine* QueryCurrentScriptEngine() {
  IScriptEngine* engine = CurrentEngine().get();
  if (engine) engine->AddRef();
  return engine;
}

// No AddRef here: the holder takes over the reference that Make returns.
void ResetScriptEngines() { CurrentEngine().reset(ScriptEngine::Make(true, true)); }

}  // namespace host
