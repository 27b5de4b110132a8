// The host's script utility (IID_ISCRIPTUTILS, on the utilities object):
// the error a script request answers when a parameter is missing or
// cannot be used.
//
// Each call notes the error and its reason on the request (so the one who
// made the request can say which parameter was wrong) and answers the
// host's code for it; the code of a failed conversion goes into the reason.
#ifndef PLATFORM_HOST_SCRIPTUTILS_H_
#define PLATFORM_HOST_SCRIPTUTILS_H_

#include "platform/host/ScriptRequestData.h"
#include "platform/host/Types.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

constexpr HostError kScriptErrorMissingParameter = 0x00F00502;
constexpr HostError kScriptErrorBadParameter = 0x00F00503;

class IScriptUtils : public IQzUnknown {
 public:
  virtual HostError MissingParameter(IScriptRequestData* request, ScriptID parameter) = 0;
  virtual HostError BadParameter(IScriptRequestData* request, ScriptID parameter, HostError code) = 0;

 protected:
  ~IScriptUtils() = default;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_SCRIPTUTILS_H_
