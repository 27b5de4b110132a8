#include "platform/host/FVXImport.h"

#include <algorithm>

#include "platform/host/DocumentParts.h"
#include "platform/host/FVXImportPolicyHelper.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ScriptIDs.h"

using host::QPtr;

namespace {

bool IsEmptyValue(const ScriptData& value) {
  return value.GetKind() == ScriptData::Kind::kEmpty ||
         (value.GetKind() == ScriptData::Kind::kString && value.GetString().IsEmpty());
}

bool Matches(IDOMElement* element, const DOMAttributeList& comparison) {
  return std::all_of(comparison.begin(), comparison.end(), [&](const DOMAttribute& wanted) {
    ScriptData have;
    if (!element->GetAttribute(wanted.id, have)) return IsEmptyValue(wanted.value);
    return have.IsEqual(wanted.value) || (IsEmptyValue(wanted.value) && IsEmptyValue(have));
  });
}

}  // namespace

// ---- ElementDisposition ----

int32_t ElementDisposition::Choose(Choice choice, IDOMElement* parent) {
  choice_ = choice;
  if (parent) parent->AddRef();
  parent_.reset(parent);
  return choice;
}

// ---- CFVXImportPolicy ----

IDOMElement* CFVXImportPolicy::QueryElement(IDOMElement* parent, FVXImportHelper& helper) {
  QPtr<IFVXImportPolicyHelper> policyHelper(this, IID_IFVXIMPORTPOLICYHELPER);
  if (!policyHelper || !parent) return nullptr;
  const ScriptID elementID = helper.GetElementID();
  DOMAttributeList comparison;
  if (ShouldCompareAttributes(elementID, helper.GetResolvedAttributes(), comparison)) {
    return policyHelper->QueryMatch(parent, elementID, comparison);
  }
  if (ShouldUseNextAvailable(elementID)) return policyHelper->QueryNext(parent, elementID);
  return policyHelper->QueryPrefs(parent, elementID);
}

bool16 CFVXImportPolicy::ShouldCompareAttributes(ScriptID, const DOMAttributeList& attributes,
                                                 DOMAttributeList& comparison) {
  return AppendPropertyValue(kNameAttribute, attributes, comparison);
}

bool16 CFVXImportPolicy::ShouldUseNextAvailable(ScriptID elementID) {
  return elementID == kGradientStopElement ? kTrue : kFalse;
}

bool16 CFVXImportPolicy::AppendPropertyValue(ScriptID id, const DOMAttributeList& attributes,
                                             DOMAttributeList& comparison) {
  const ScriptData* value = host::FindAttribute(attributes, id);
  if (!value) return kFalse;
  comparison.push_back({id, *value});
  return kTrue;
}

// ---- CFVXImportPolicyHelper ----

IDOMElement* CFVXImportPolicyHelper::QueryMatch(IDOMElement* parent, ScriptID elementID,
                                                const DOMAttributeList& comparison) {
  if (!parent) return nullptr;
  IDataBase* db = GetDataBase(parent);
  const host::ElementTypeInfo* info = host::FindElementType(elementID);
  if (db && info && parent->GetElementType() == kDocumentElement) {
    // A document holds many resources: those of another class are not looked at.
    for (UID uid : host::DocumentResources(db)) {
      if (db->GetClass(uid) != info->cls) continue;
      QPtr<IDOMElement> child(static_cast<IDOMElement*>(db->Instantiate(uid, IID_IDOMELEMENT)));
      if (child && child->GetElementType() == elementID && Matches(child.get(), comparison)) return child.forget();
    }
    return nullptr;
  }
  for (QPtr<IDOMElement>& child : parent->GetChildren()) {
    if (child->GetElementType() == elementID && Matches(child.get(), comparison)) return child.forget();
  }
  return nullptr;
}

IDOMElement* CFVXImportPolicyHelper::QueryNext(IDOMElement* parent, ScriptID elementID) {
  if (!parent) return nullptr;
  auto known = std::find_if(unanswered_.begin(), unanswered_.end(),
                            [&](const Unanswered& entry) { return entry.parent.get() == parent; });
  if (known == unanswered_.end()) {
    parent->AddRef();
    unanswered_.push_back({QPtr<IDOMElement>(parent), parent->GetChildren()});
    known = unanswered_.end() - 1;
  }
  std::vector<QPtr<IDOMElement>>& children = known->children;
  const auto next = std::find_if(children.begin(), children.end(),
                                 [&](const QPtr<IDOMElement>& child) { return child->GetElementType() == elementID; });
  if (next == children.end()) return nullptr;
  IDOMElement* answer = next->forget();
  children.erase(next);
  return answer;
}

bool16 CFVXImportPolicyHelper::AddChildElement(IDOMElement* parent, IDOMElement* child) {
  if (!parent || !child) return kFalse;
  const std::vector<QPtr<IDOMElement>> children = parent->GetChildren();
  return std::any_of(children.begin(), children.end(),
                     [&](const QPtr<IDOMElement>& held) { return held.get() == child; })
             ? kTrue
             : kFalse;
}
