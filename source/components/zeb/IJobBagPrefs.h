// IJobBagPrefs (IID_IJOBBAGPREFS, on the session): the session's job-bag
// preferences, four values that start at their defaults with every new
// session object and are not saved.
#ifndef SOURCE_COMPONENTS_ZEB_IJOBBAGPREFS_H_
#define SOURCE_COMPONENTS_ZEB_IJOBBAGPREFS_H_

#include <cstdint>

#include "platform/host/Unknown.h"

class IJobBagPrefs : public IQzUnknown {
 public:
  // The FVX export options of the resource export; 50 at first.
  virtual void SetExportOptions(uint32_t options) = 0;
  virtual uint32_t GetExportOptions() = 0;
  // Read by nothing here; 0 at first.
  virtual void SetSecondValue(uint32_t value) = 0;
  virtual uint32_t GetSecondValue() = 0;
  // The options of a link import; bit 0 updates links afterwards. 0 at first.
  virtual void SetImportOptions(uint32_t options) = 0;
  virtual uint32_t GetImportOptions() = 0;
  // The class of the import policy that scripts import with;
  // kZEBImportPolicyBoss at first.
  virtual void SetImportPolicy(ClassID policy) = 0;
  virtual void GetImportPolicy(ClassID& policy) = 0;

 protected:
  ~IJobBagPrefs() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IJOBBAGPREFS_H_
