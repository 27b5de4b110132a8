/*
 * Turns parameter errors into a code for the script and a readable reason on the request, and adds
 * the scripting interfaces to the utilities and session classes. StartSession calls
 * RegisterScriptParts before it makes either object, so both are built with these interfaces.
 */
#include "platform/host/ScriptUtils.h"

#include <string>

#include "platform/host/HostData.h"
#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ScriptData.h"

namespace host {
namespace {

WideString Quoted(ScriptID parameter) { return WideString::FromUTF8("'" + ScriptIDText(parameter) + "'"); }

class ScriptUtilsImpl final : public CQzUnknown<IScriptUtils> {
 public:
  explicit ScriptUtilsImpl(IQzUnknown* boss) : CQzUnknown<IScriptUtils>(boss) {}

  // The code is returned even when there is no request to note it on.
  HostError MissingParameter(IScriptRequestData* request, ScriptID parameter) override {
    if (request) {
      WideString reason(u"the parameter ");
      reason.Append(Quoted(parameter)).Append(u" is missing");
      request->SetErrorInfo(kScriptErrorMissingParameter, parameter, reason);
    }
    return kScriptErrorMissingParameter;
  }

  // The caller's code appears only in the reason: a code of 12 ends it with "cannot be used (code
  // 12)", while the result is still kScriptErrorBadParameter.
  HostError BadParameter(IScriptRequestData* request, ScriptID parameter, HostError code) override {
    if (request) {
      WideString reason(u"the parameter ");
      reason.Append(Quoted(parameter))
          .Append(WideString::FromUTF8(" cannot be used (code " + std::to_string(code) + ")"));
      request->SetErrorInfo(kScriptErrorBadParameter, parameter, reason);
    }
    return kScriptErrorBadParameter;
  }
};

// A state that starts false; not saved.
class ScriptStateImpl final : public CQzUnknown<IBoolData> {
 public:
  explicit ScriptStateImpl(IQzUnknown* boss) : CQzUnknown<IBoolData>(boss) {}
  // Any nonzero value is stored as kTrue, so 5 reads back as kTrue.
  void Set(bool16 value) override { value_ = value != kFalse ? kTrue : kFalse; }
  bool16 Get() override { return value_; }

 private:
  bool16 value_ = kFalse;
};

}  // namespace

void RegisterScriptParts() {
  RegisterHostImplementation<ScriptUtilsImpl>(kScriptUtilsImpl);
  DeclareClass({kUtilsBoss, false, {{IID_ISCRIPTUTILS, kScriptUtilsImpl}}});
  // The stand-in's application is its session (ScriptEngine.h).
  RegisterHostImplementation<ScriptStateImpl>(kApplicationScriptStateImpl);
  // The same class under a second ID: the session object gets two separate states, and setting one
  // leaves the other alone.
  RegisterHostImplementation<ScriptStateImpl>(kSessionScriptStateImpl);
  DeclareClass({kSessionBoss,
                true,
                {{IID_IAPPLICATIONSCRIPTSTATE, kApplicationScriptStateImpl},
                 {IID_ISESSIONSCRIPTSTATE, kSessionScriptStateImpl}}});
  RegisterFVXScriptingParts();
  ResetScriptEngines();
  ResetFeedback();
  ResetFVXScripting();
}

}  // namespace host
