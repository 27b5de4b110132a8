// JobBagScriptObject: the script object of a job bag (IScript and
// IScriptLabel on kJobBagBoss).
//
// A job bag is named to scripts by its file, which the object's file data
// (IID_IFILEDATA) holds once the script utilities have opened it. Two
// script objects are the same job bag when both are job-bag script objects
// over the same file. What a script asks of the object itself goes to the
// host's document utility.
#ifndef SOURCE_COMPONENTS_ZEB_JOBBAGSCRIPTOBJECT_H_
#define SOURCE_COMPONENTS_ZEB_JOBBAGSCRIPTOBJECT_H_

#include "platform/host/Script.h"

constexpr ScriptID kJobBagObjectType = FourCC("ZEBo");

class JobBagScriptObject final : public CProxyScript {
 public:
  explicit JobBagScriptObject(IQzUnknown* boss) : CProxyScript(boss) {}

  ScriptID GetObjectType() override { return kJobBagObjectType; }
  // By name: the job bag file's name. Fails without file data.
  HostError GetSpecifierData(ScriptSpecifier& out) override;
  IQzUnknown* QueryObject(InterfaceID iid) override;
  bool16 IsEqual(IScript* other) override;
};

#endif  // SOURCE_COMPONENTS_ZEB_JOBBAGSCRIPTOBJECT_H_
