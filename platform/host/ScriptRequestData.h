// What a script request carries to the code that answers it: its
// parameters, by script ID, and its context, of which the script version
// (a major and a minor number) matters here.
//
// IScriptRequestData is the host's interface; host::ScriptRequest is the
// request the stand-in makes for a script call (a test's or the command
// line's). It keeps the parameters it was given, notes every parameter
// asked for in order, and keeps the error the script utility reported on
// it, so that the caller can tell the user which parameter was wrong. It
// lives on its maker's stack: its references are not counted.
#ifndef PLATFORM_HOST_SCRIPTREQUESTDATA_H_
#define PLATFORM_HOST_SCRIPTREQUESTDATA_H_

#include <map>
#include <vector>

#include "platform/host/ScriptData.h"
#include "platform/host/Types.h"
#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

struct ScriptVersion {
  int32_t major = 0;
  int32_t minor = 0;

  // By major number, then by minor number.
  auto operator<=>(const ScriptVersion&) const = default;
};

struct RequestContext {
  ScriptVersion version;
};

class IScriptRequestData : public IQzUnknown {
 public:
  // True, with `out` filled, when the request carries the parameter.
  virtual bool16 ExtractRequestData(ScriptID parameter, ScriptData& out) = 0;
  virtual RequestContext GetRequestContext() = 0;
  // The script utility's note of why the request failed.
  virtual void SetErrorInfo(HostError code, ScriptID parameter, const WideString& reason) = 0;

 protected:
  ~IScriptRequestData() = default;
};

namespace host {

// The script version of the running host; scripts written for it carry it.
constexpr ScriptVersion kCurrentScriptVersion{7, 0};

class ScriptRequest final : public IScriptRequestData {
 public:
  explicit ScriptRequest(RequestContext context = {kCurrentScriptVersion}) : context_(context) {}
  ScriptRequest(const ScriptRequest&) = delete;
  ScriptRequest& operator=(const ScriptRequest&) = delete;

  void SetParameter(ScriptID parameter, ScriptData value) { parameters_[parameter] = std::move(value); }

  // Itself for IID_ISCRIPTREQUESTDATA, without a reference.
  IQzUnknown* QueryInterface(InterfaceID iid) override;
  void AddRef() override {}
  void Release() override {}

  bool16 ExtractRequestData(ScriptID parameter, ScriptData& out) override;
  RequestContext GetRequestContext() override { return context_; }
  void SetErrorInfo(HostError code, ScriptID parameter, const WideString& reason) override;

  // Every parameter asked for, in order, whether the request had it or not.
  const std::vector<ScriptID>& Asked() const { return asked_; }
  // 0 and empty until the script utility reported an error.
  HostError ErrorCode() const { return errorCode_; }
  ScriptID ErrorParameter() const { return errorParameter_; }
  const WideString& ErrorReason() const { return errorReason_; }

 private:
  RequestContext context_;
  std::map<ScriptID, ScriptData> parameters_;
  std::vector<ScriptID> asked_;
  HostError errorCode_ = kSuccess;
  ScriptID errorParameter_ = 0;
  WideString errorReason_;
};

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_SCRIPTREQUESTDATA_H_
