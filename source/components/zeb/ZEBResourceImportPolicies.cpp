/*
 * Decides what happens when an imported element meets one that already exists: one policy
 * overwrites its attributes, the other keeps them. Both look the element up first and pass a null
 * result on unchanged.
 */
#include "source/components/zeb/ZEBResourceImportPolicies.h"

#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"

using host::QPtr;

ZEBResourceImportPolicy::~ZEBResourceImportPolicy() = default;

IDOMElement* ZEBResourceImportPolicy::OnElementCreate(IDOMElement* parent, FVXImportHelper& helper) {
  IDOMElement* found = CFVXImportPolicy::QueryElement(parent, helper);
  // A protected resource refuses the change and stays as it is; the import goes on.
  if (found) static_cast<void>(found->SetAttributes(helper.GetResolvedAttributes(), 1));
  return found;
}

ZEBResTargetImportPolicy::~ZEBResTargetImportPolicy() = default;

IDOMElement* ZEBResTargetImportPolicy::OnElementCreate(IDOMElement* parent, FVXImportHelper& helper) {
  // Holds the reference while the element is being kept; forget then hands it to the caller
  // without releasing it.
  QPtr<IDOMElement> found(QueryElement(parent, helper));
  if (found) KeepFoundElement(found.get(), helper);
  return found.forget();
}

// OnElementCreate above comes through here too, so a match is marked on either path.
IDOMElement* ZEBResTargetImportPolicy::QueryElement(IDOMElement* parent, FVXImportHelper& helper) {
  IDOMElement* found = CFVXImportPolicy::QueryElement(parent, helper);
  if (found) MarkTopMatched();
  return found;
}

ZEB_REGISTER_IMPLEMENTATION(ZEBResourceImportPolicy, kZEBResourceImportPolicyImpl);
ZEB_REGISTER_IMPLEMENTATION(ZEBResTargetImportPolicy, kZEBResTargetImportPolicyImpl);
