// JobBagPrefs: the IJobBagPrefs implementation on the session.
#ifndef SOURCE_COMPONENTS_ZEB_JOBBAGPREFS_H_
#define SOURCE_COMPONENTS_ZEB_JOBBAGPREFS_H_

#include "source/components/zeb/IJobBagPrefs.h"
#include "source/components/zeb/ZEBIDs.h"

class JobBagPrefs final : public CQzUnknown<IJobBagPrefs> {
 public:
  explicit JobBagPrefs(IQzUnknown* boss) : CQzUnknown<IJobBagPrefs>(boss) {}

  void SetExportOptions(uint32_t options) override { fExportOptions = options; }
  uint32_t GetExportOptions() override { return fExportOptions; }
  void SetSecondValue(uint32_t value) override { fSecondValue = value; }
  uint32_t GetSecondValue() override { return fSecondValue; }
  void SetImportOptions(uint32_t options) override { fImportOptions = options; }
  uint32_t GetImportOptions() override { return fImportOptions; }
  void SetImportPolicy(ClassID policy) override { fImportPolicy = policy; }
  void GetImportPolicy(ClassID& policy) override { policy = fImportPolicy; }

 private:
  uint32_t fExportOptions = 50;
  uint32_t fSecondValue = 0;
  ClassID fImportPolicy = kZEBImportPolicyBoss;
  uint32_t fImportOptions = 0;
};

#endif  // SOURCE_COMPONENTS_ZEB_JOBBAGPREFS_H_
