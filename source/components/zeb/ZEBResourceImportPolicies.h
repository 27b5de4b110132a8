// The two import policies that differ from ZEBImportPolicy only where an
// incoming resource meets an existing one:
//  - ZEBResourceImportPolicy, the default (kZEBImportPolicyBoss): the
//    existing resource takes the incoming attributes;
//  - ZEBResTargetImportPolicy (kZEBResTargetImportPolicyBoss): the existing
//    resource stays as it is, references included; only gradient stops
//    below a gradient that did not meet one take the incoming attributes.
//    Importing with it also leaves the links of the imported file alone.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBRESOURCEIMPORTPOLICIES_H_
#define SOURCE_COMPONENTS_ZEB_ZEBRESOURCEIMPORTPOLICIES_H_

#include "source/components/zeb/ZEBImportPolicy.h"

class ZEBResourceImportPolicy final : public ZEBImportPolicy {
 public:
  explicit ZEBResourceImportPolicy(IQzUnknown* boss) : ZEBImportPolicy(boss) {}
  ~ZEBResourceImportPolicy() override;

  IDOMElement* OnElementCreate(IDOMElement* parent, FVXImportHelper& helper) override;
};

class ZEBResTargetImportPolicy final : public ZEBImportPolicy {
 public:
  explicit ZEBResTargetImportPolicy(IQzUnknown* boss) : ZEBImportPolicy(boss) {}
  ~ZEBResTargetImportPolicy() override;

  IDOMElement* OnElementCreate(IDOMElement* parent, FVXImportHelper& helper) override;
  // A found object style or gradient marks its children to keep their values.
  IDOMElement* QueryElement(IDOMElement* parent, FVXImportHelper& helper) override;
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBRESOURCEIMPORTPOLICIES_H_
