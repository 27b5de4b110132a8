/*
 * Looks a script call's parameters up in a map, logging each question, and holds the last error
 * reported.
 */
#include "platform/host/ScriptRequestData.h"

#include "platform/host/HostIDs.h"

namespace host {

IQzUnknown* ScriptRequest::QueryInterface(InterfaceID iid) {
  return iid == IID_ISCRIPTREQUESTDATA ? static_cast<IScriptRequestData*>(this) : nullptr;
}

bool16 ScriptRequest::ExtractRequestData(ScriptID parameter, ScriptData& out) {
  // Noted before the lookup, so a missing parameter is logged too, and one asked for twice appears
  // twice.
  asked_.push_back(parameter);
  const auto found = parameters_.find(parameter);
  if (found == parameters_.end()) return kFalse;
  out = found->second;
  return kTrue;
}

void ScriptRequest::SetErrorInfo(HostError code, ScriptID parameter, const WideString& reason) {
  errorCode_ = code;
  errorParameter_ = parameter;
  errorReason_ = reason;
}

}  // namespace host
