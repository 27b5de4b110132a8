// ZEBExportPolicyData: IZEBExportPolicyData on the export policy boss.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBEXPORTPOLICYDATA_H_
#define SOURCE_COMPONENTS_ZEB_ZEBEXPORTPOLICYDATA_H_

#include <vector>

#include "source/components/zeb/IZEBExportPolicyData.h"

class ZEBExportPolicyData final : public CQzUnknown<IZEBExportPolicyData> {
 public:
  explicit ZEBExportPolicyData(IQzUnknown* boss) : CQzUnknown<IZEBExportPolicyData>(boss) {}

  void AddUID(UID uid) override;
  void GetUIDs(UIDList& out) override;
  void SetHandler(ResourceDependencyHandler* handler) override { fHandler = handler; }
  ResourceDependencyHandler* GetHandler() override { return fHandler; }
  bool16 GetResolveReferences() override { return fResolve; }
  void SetResolveReferences(bool16 resolve) override { fResolve = resolve; }

 private:
  std::vector<UID> fUIDs;
  ResourceDependencyHandler* fHandler = nullptr;
  bool16 fResolve = kTrue;
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBEXPORTPOLICYDATA_H_
