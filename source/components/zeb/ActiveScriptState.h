// ActiveScriptState: keeps a script engine active for its own lifetime and
// puts back, when it goes, what it changed for the engine's sake: whether
// alerts are shown, the application's and the session's scripting states,
// and whether progress bars are hidden.
//
// It holds one reference to the engine, taken over from its maker, and
// owns its progress suppressor. Without an engine it reports that and
// changes nothing, now or later.
#ifndef SOURCE_COMPONENTS_ZEB_ACTIVESCRIPTSTATE_H_
#define SOURCE_COMPONENTS_ZEB_ACTIVESCRIPTSTATE_H_

#include <memory>

#include "platform/host/ScriptEngine.h"
#include "platform/host/Types.h"
#include "platform/host/Unknown.h"
#include "platform/host/UserFeedback.h"

class ActiveScriptState {
 public:
  explicit ActiveScriptState(host::QPtr<IScriptEngine> engine);
  ~ActiveScriptState();
  ActiveScriptState(const ActiveScriptState&) = delete;
  ActiveScriptState& operator=(const ActiveScriptState&) = delete;

 private:
  host::QPtr<IScriptEngine> engine_;
  std::unique_ptr<SuppressProgressBarDisplay> progressSuppressor_;
  bool16 savedShowAlerts_ = kFalse;
  bool16 savedApplicationState_ = kFalse;
  bool16 savedSessionState_ = kFalse;
};

#endif  // SOURCE_COMPONENTS_ZEB_ACTIVESCRIPTSTATE_H_
