#include "source/components/zeb/ScriptStateMagicCookieImpl.h"

ScriptStateMagicCookieImpl::~ScriptStateMagicCookieImpl() = default;
