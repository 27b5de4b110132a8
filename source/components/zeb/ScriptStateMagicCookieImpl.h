// ScriptStateMagicCookieImpl: the script state the plug-in holds while it
// imports resources or reads their DOM attributes. It prepares nothing yet
// (the script engine comes with scripting); it marks where the script state
// begins and ends. Its owner deletes it.
#ifndef SOURCE_COMPONENTS_ZEB_SCRIPTSTATEMAGICCOOKIEIMPL_H_
#define SOURCE_COMPONENTS_ZEB_SCRIPTSTATEMAGICCOOKIEIMPL_H_

#include "source/components/zeb/IZEBUtils.h"

class ScriptStateMagicCookieImpl final : public IZEBUtils::ScriptStateMagicCookie {
 public:
  ScriptStateMagicCookieImpl() = default;
  ~ScriptStateMagicCookieImpl() override;
  ScriptStateMagicCookieImpl(const ScriptStateMagicCookieImpl&) = delete;
  ScriptStateMagicCookieImpl& operator=(const ScriptStateMagicCookieImpl&) = delete;
};

#endif  // SOURCE_COMPONENTS_ZEB_SCRIPTSTATEMAGICCOOKIEIMPL_H_
