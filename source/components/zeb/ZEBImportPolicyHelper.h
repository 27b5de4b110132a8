// ZEBImportPolicyHelper: the policy helper on the plug-in's import policy
// bosses. It finds and adds elements as the host's helper does; resource
// snippets carry no stories, which it says.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBIMPORTPOLICYHELPER_H_
#define SOURCE_COMPONENTS_ZEB_ZEBIMPORTPOLICYHELPER_H_

#include "platform/host/FVXImportPolicyHelper.h"

class ZEBImportPolicyHelper final : public CFVXImportPolicyHelper {
 public:
  explicit ZEBImportPolicyHelper(IQzUnknown* boss) : CFVXImportPolicyHelper(boss) {}
  ~ZEBImportPolicyHelper() override;

  // Always false.
  bool16 ImportsStories() const;
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBIMPORTPOLICYHELPER_H_
