#include "source/components/zeb/ScriptStateMagicCookieImpl.h"

#include "platform/host/FVXScriptUtils.h"
#include "platform/host/FVXScripting.h"
#include "platform/host/FrontDocument.h"
#include "platform/host/HostIDs.h"
#include "platform/host/Session.h"

using host::QPtr;

ScriptStateMagicCookieImpl::ScriptStateMagicCookieImpl() {
  QPtr<IFVXScriptUtils> fvx(static_cast<IFVXScriptUtils*>(UtilsBoss::QueryUtils(IID_IFVXSCRIPTUTILS)));
  QPtr<IDocumentUtils> documents(static_cast<IDocumentUtils*>(UtilsBoss::QueryUtils(IID_IDOCUMENTUTILS)));
  QPtr<IQzUnknown> document(documents ? documents->QueryFrontDocument() : nullptr);
  QPtr<IScriptEngine> engine;
  if (fvx) {
    const FVXOptions options = fvx->GetFVXOptions();
    fvx->PrepareDOMScripting(document.get(), zeb::kDOMScriptingFlags,
                             options.IsExpandedStructure() ? zeb::kExpandedStructureIID : zeb::kPlainStructureIID);
    engine.reset(fvx->QueryScriptEngine());
  }
  state_ = std::make_unique<ActiveScriptState>(std::move(engine));
}

ScriptStateMagicCookieImpl::~ScriptStateMagicCookieImpl() {
  if (QPtr<IFVXScriptingSession> scripting(GetExecutionContextSession(), IID_IFVXSCRIPTINGSESSION); scripting) {
    scripting->EndDOMScripting();
  }
  state_.reset();
}
