#include "source/components/zeb/ActiveScriptState.h"

#include <utility>

#include "platform/host/HostData.h"
#include "platform/host/HostIDs.h"
#include "platform/host/Session.h"
#include "source/components/zeb/ZEBAssert.h"

namespace {

host::QPtr<IBoolData> ApplicationState() {
  return host::QPtr<IBoolData>(GetExecutionContextApplication(), IID_IAPPLICATIONSCRIPTSTATE);
}

host::QPtr<IBoolData> SessionState() {
  return host::QPtr<IBoolData>(GetExecutionContextSession(), IID_ISESSIONSCRIPTSTATE);
}

}  // namespace

ActiveScriptState::ActiveScriptState(host::QPtr<IScriptEngine> engine) : engine_(std::move(engine)) {
  ZEB_ASSERT(engine_, "ActiveScriptState is missing IScriptEngine");
  if (!engine_) return;
  engine_->SetActive(kTrue);
  savedShowAlerts_ = CAlert::GetShowAlerts();
  host::QPtr<IBoolData> application = ApplicationState();
  if (application) savedApplicationState_ = application->Get();
  host::QPtr<IBoolData> session = SessionState();
  if (session) savedSessionState_ = session->Get();

  const bool16 interactive = engine_->IsInteractive();
  if (savedShowAlerts_) CAlert::SetShowAlerts(engine_->GetShowAlerts());
  if (application && !savedApplicationState_) application->Set(interactive ? kFalse : kTrue);
  if (!interactive) progressSuppressor_ = std::make_unique<SuppressProgressBarDisplay>(kTrue);
  if (session) session->Set(interactive);
}

ActiveScriptState::~ActiveScriptState() {
  if (!engine_) return;
  if (host::QPtr<IBoolData> application = ApplicationState()) application->Set(savedApplicationState_);
  CAlert::SetShowAlerts(savedShowAlerts_);
  if (host::QPtr<IBoolData> session = SessionState()) session->Set(savedSessionState_);
  engine_->SetActive(kFalse);
  engine_.reset();
  progressSuppressor_.reset();
}
