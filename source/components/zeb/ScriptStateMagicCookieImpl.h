// ScriptStateMagicCookieImpl: the script state the plug-in holds while it
// imports resources or reads their DOM attributes.
//
// Made, it has the host's FVX script utilities prepare the front document
// for DOM scripting (its structure expanded or not, as the FVX options say)
// and keeps the utilities' script engine active (ActiveScriptState).
// Deleted, it tells the session that the scripting is over and then lets
// the engine's state go, which puts back what it changed. Its owner
// deletes it; one made without a host to prepare does nothing but report.
#ifndef SOURCE_COMPONENTS_ZEB_SCRIPTSTATEMAGICCOOKIEIMPL_H_
#define SOURCE_COMPONENTS_ZEB_SCRIPTSTATEMAGICCOOKIEIMPL_H_

#include <memory>

#include "source/components/zeb/ActiveScriptState.h"
#include "source/components/zeb/IZEBUtils.h"

namespace zeb {

// PrepareDOMScripting's flags, and the structure interfaces it is given.
constexpr uint32_t kDOMScriptingFlags = 0x101;
constexpr InterfaceID kExpandedStructureIID = 0x1B40E;
constexpr InterfaceID kPlainStructureIID = 0x1B40C;

}  // namespace zeb

class ScriptStateMagicCookieImpl final : public IZEBUtils::ScriptStateMagicCookie {
 public:
  ScriptStateMagicCookieImpl();
  ~ScriptStateMagicCookieImpl() override;
  ScriptStateMagicCookieImpl(const ScriptStateMagicCookieImpl&) = delete;
  ScriptStateMagicCookieImpl& operator=(const ScriptStateMagicCookieImpl&) = delete;

 private:
  std::unique_ptr<ActiveScriptState> state_;
};

#endif  // SOURCE_COMPONENTS_ZEB_SCRIPTSTATEMAGICCOOKIEIMPL_H_
