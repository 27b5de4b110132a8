// The export policy's data (IID_IZEBEXPORTPOLICYDATA, on the export policy
// boss): the dependency handler the policy feeds, whether the export
// resolves references, and the UIDs of the elements it wrote.
#ifndef SOURCE_COMPONENTS_ZEB_IZEBEXPORTPOLICYDATA_H_
#define SOURCE_COMPONENTS_ZEB_IZEBEXPORTPOLICYDATA_H_

#include "platform/host/DataBase.h"
#include "platform/host/Unknown.h"

class ResourceDependencyHandler;

class IZEBExportPolicyData : public IQzUnknown {
 public:
  // Appends the UID unless it is listed.
  virtual void AddUID(UID uid) = 0;
  // Replaces `out`'s UIDs by the listed ones, in the order they were added.
  virtual void GetUIDs(UIDList& out) = 0;
  // Not owned; the caller keeps it alive while the policy lives.
  virtual void SetHandler(ResourceDependencyHandler* handler) = 0;
  virtual ResourceDependencyHandler* GetHandler() = 0;
  // True until set otherwise.
  virtual bool16 GetResolveReferences() = 0;
  virtual void SetResolveReferences(bool16 resolve) = 0;

 protected:
  ~IZEBExportPolicyData() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IZEBEXPORTPOLICYDATA_H_
