#include "source/components/zeb/ZEBImportPolicy.h"

#include <algorithm>

#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ScriptIDs.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBIDs.h"

using host::QPtr;

namespace {

constexpr char16_t kSnippetRootName[] = u"SnippetRoot";
constexpr char16_t kSnippetType[] = u"DocumentResource";
constexpr char16_t kXMPPacketName[] = u"xmpmeta";

// Marks a resource to be placed under the import parent rather than the document's root.
constexpr ScriptID kSnippetParentAttribute = FourCC("SnPa");

// The resource's name; empty when it has none.
WideString NameOf(const DOMAttributeList& attributes) {
  const ScriptData* name = host::FindAttribute(attributes, kNameAttribute);
  return name ? name->GetString() : WideString();
}

// Positions 0 to count-1 in the order of `less`, equal ones as they were.
// (Every sort here takes a comparator of its own: a library algorithm over
// library types alone would be a symbol the module exports.)
template <class Less>
std::vector<size_t> StableOrder(size_t count, Less less) {
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(a, b) || (!less(b, a) && a < b); });
  return order;
}

// Items go into empty results as they are; otherwise the two lists become
// one, sorted by UID, each UID once.
UIDList Merged(const UIDList& results, const UIDList& items) {
  if (results.IsEmpty()) return items;
  std::vector<UID> uids = results.UIDs();
  uids.insert(uids.end(), items.UIDs().begin(), items.UIDs().end());
  const std::vector<size_t> order = StableOrder(uids.size(), [&](size_t a, size_t b) { return uids[a] < uids[b]; });
  UIDList merged(results.GetDataBase() ? results.GetDataBase() : items.GetDataBase());
  for (size_t i : order) {
    if (merged.IsEmpty() || merged[merged.Length() - 1] != uids[i]) merged.Append(uids[i]);
  }
  return merged;
}

// Equal texts kept as separate strings both stay; a string met twice in a
// row goes once.
FVXImportNames MergedNames(FVXImportNames results, const FVXImportNames& names) {
  if (results.empty()) return names;
  results.insert(results.end(), names.begin(), names.end());
  const auto less = [&](size_t a, size_t b) {
    const auto& x = results[a];
    const auto& y = results[b];
    return x && y ? *x < *y : !x && y;
  };
  FVXImportNames merged;
  for (size_t i : StableOrder(results.size(), less)) {
    if (merged.empty() || merged.back() != results[i]) merged.push_back(results[i]);
  }
  return merged;
}

IZEBImportResultsData::SelfIDList MergedSelfIDs(IZEBImportResultsData::SelfIDList results,
                                                const IZEBImportResultsData::SelfIDList& records) {
  if (results.empty()) return records;
  results.insert(results.end(), records.begin(), records.end());
  IZEBImportResultsData::SelfIDList merged;
  for (size_t i : StableOrder(results.size(), [&](size_t a, size_t b) { return results[a].selfID < results[b].selfID; })) {
    if (merged.empty() || !(merged.back() == results[i])) merged.push_back(results[i]);
  }
  return merged;
}

}  // namespace

ZEBImportPolicy::ZEBImportPolicy(IQzUnknown* boss) : CFVXImportPolicy(boss), fRootElementName(kSnippetRootName) {}

ZEBImportPolicy::~ZEBImportPolicy() = default;

void ZEBImportPolicy::OnImportBegin(IDOMElement* parent) {
  if (parent) {
    fImportParent = parent;
    fDataBase = GetDataBase(parent);
    fImportedItemList = UIDList(fDataBase);
    fImportedNewItemList = UIDList(fDataBase);
    fMatchedItemList = UIDList(fDataBase);
  } else {
    ZEB_ASSERT(false, "parent != nil");
  }
  fAttributeSettingStack.push_back({0, kSentinelState});
  CFVXImportPolicy::OnImportBegin(parent);
}

HostError ZEBImportPolicy::OnImportEnd(const FVXImportNames& names) {
  PopAttributeSetting();
  ZEB_ASSERT(fAttributeSettingStack.empty(), "fAttributeSettingStack.size () == 0");
  // What an unbalanced import left is of no use to the next one.
  fAttributeSettingStack.clear();

  QPtr<IZEBImportResultsData> results(this, IID_IZEBIMPORTRESULTSDATA);
  ZEB_ASSERT(results, "iImportResultsData != nil");
  if (results) {
    if (!fImportedItemList.IsEmpty()) {
      UIDList items;
      results->GetImportedItems(items);
      results->SetImportedItems(Merged(items, fImportedItemList));
    }
    if (!fImportedNewItemList.IsEmpty()) {
      UIDList items;
      results->GetNewItems(items);
      results->SetNewItems(Merged(items, fImportedNewItemList));
    }
    if (!names.empty()) {
      FVXImportNames known;
      results->GetNames(known);
      results->SetNames(MergedNames(std::move(known), names));
    }
    if (!fSelfIDs.empty()) {
      IZEBImportResultsData::SelfIDList known;
      results->GetSelfIDs(known);
      results->SetSelfIDs(MergedSelfIDs(std::move(known), fSelfIDs));
    }
  }
  fImportParent = nullptr;
  return CFVXImportPolicy::OnImportEnd(names);
}

void ZEBImportPolicy::OnImportAbort() {
  fImportedItemList.Clear();
  fImportedNewItemList.Clear();
  fMatchedItemList.Clear();
  CFVXImportPolicy::OnImportAbort();
}

int32_t ZEBImportPolicy::GetElementDisposition(ScriptID, const WideString& name, DOMAttributeList& attributes,
                                               ElementDisposition& disposition) {
  ++fNestingLevel;
  if (disposition.GetType() == 0) return 0;
  if (name == fRootElementName) return disposition.PassOver();
  if (host::FindAttribute(attributes, kSnippetParentAttribute)) {
    std::erase_if(attributes, [](const DOMAttribute& a) { return a.id == kSnippetParentAttribute; });
    return disposition.CreateUnder(fImportParent);
  }
  if (fNestingLevel == 2 && name == WideString(kXMPPacketName)) return disposition.PassOver();
  if (fNestingLevel == 2) {
    QPtr<IDOMElement> root(fDataBase ? static_cast<IDOMElement*>(fDataBase->Instantiate(fDataBase->GetRootUID(),
                                                                                         IID_IDOMELEMENT))
                                     : nullptr);
    return disposition.CreateUnder(root.get());
  }
  return disposition.CreateInCurrent();
}

void ZEBImportPolicy::OnElementEnd(ScriptID elementID, const WideString& name) {
  if (fNestingLevel == 0) {
    ZEB_ASSERT(false, "fNestingLevel >= 1");
  } else {
    --fNestingLevel;
  }
  CFVXImportPolicy::OnElementEnd(elementID, name);
}

void ZEBImportPolicy::OnElementCreateBegin(ScriptID elementID, const DOMAttributeList& attributes) {
  int32_t state = kOtherState;
  if (TopAttributeSetting().second != kMatchedState) {
    if (elementID == kObjectStyleElement || elementID == kGradientElement) state = kStyleOrGradientState;
    if (elementID == kGradientStopElement) state = kGradientStopState;
  }
  fAttributeSettingStack.push_back({elementID, state});
  CFVXImportPolicy::OnElementCreateBegin(elementID, attributes);
}

void ZEBImportPolicy::OnElementCreateEnd(ScriptID elementID, IDOMElement* element) {
  PopAttributeSetting();
  CFVXImportPolicy::OnElementCreateEnd(elementID, element);
}

void ZEBImportPolicy::OnElementCreated(IDOMElement* parent, IDOMElement* element, bool16 matched) {
  const UID uid = GetUID(element);
  ScriptData name;
  const bool named = element && uid != kInvalidUID && element->GetAttribute(kNameAttribute, name) &&
                     name.GetKind() == ScriptData::Kind::kString && !name.GetString().IsEmpty();
  if (named && matched) {
    if (fMatchedItemList.Location(uid) < 0) {
      fMatchedItemList.Append(uid);
      ZEB_ASSERT(fImportedItemList.Location(uid) < 0, "fImportedItemList.Location (itemUID) < 0");
      fImportedItemList.Append(uid);
    }
  } else if (named) {
    AddNewElement(element, uid);
  }
  CFVXImportPolicy::OnElementCreated(parent, element, matched);
}

void ZEBImportPolicy::AddNewElement(IDOMElement* element, UID uid) {
  ZEB_ASSERT(fImportedNewItemList.Location(uid) < 0, "fImportedNewItemList.Location (itemUID) < 0");
  fImportedNewItemList.Append(uid);
  ZEB_ASSERT(fImportedItemList.Location(uid) < 0, "fImportedItemList.Location (itemUID) < 0");
  fImportedItemList.Append(uid);
  if (!ShouldRecordSelfIDs()) return;
  ScriptData self;
  const bool hasSelf = element->GetAttribute(kSelfAttribute, self) != kFalse;
  ZEB_ASSERT(hasSelf, "ZEBImportPolicy::AddNewElement, SelfID does not exist in a named element.");
  fSelfIDs.push_back({hasSelf ? self.GetString() : WideString(), uid});
}

bool16 ZEBImportPolicy::AcceptsSnippetType(const QzString& snippetType) {
  return snippetType.GetText() == WideString(kSnippetType) ? kTrue : kFalse;
}

bool16 ZEBImportPolicy::ShouldCompareAttributes(ScriptID elementID, const DOMAttributeList& attributes,
                                                DOMAttributeList& comparison) {
  const ScriptData* name = host::FindAttribute(attributes, kNameAttribute);
  if (elementID == kColorElement || elementID == kTintElement) {
    if (!name) return kFalse;
    if (!NameOf(attributes).IsEmpty()) return AppendPropertyValue(kNameAttribute, attributes, comparison);
    // The answers go unread: an unnamed swatch is matched by whatever of these it has.
    static_cast<void>(AppendPropertyValue(kColorSpaceAttribute, attributes, comparison));
    static_cast<void>(AppendPropertyValue(kColorValueAttribute, attributes, comparison));
    comparison.push_back({kNameAttribute, *name});
    return kTrue;
  }
  if (elementID == kGradientElement) {
    return !NameOf(attributes).IsEmpty() ? AppendPropertyValue(kNameAttribute, attributes, comparison) : kFalse;
  }
  return CFVXImportPolicy::ShouldCompareAttributes(elementID, attributes, comparison);
}

ZEBImportPolicy::AttributeSetting ZEBImportPolicy::TopAttributeSetting() const {
  if (fAttributeSettingStack.empty()) {
    ZEB_ASSERT(false, "fAttributeSettingStack.size () > 0");
    return {0, kSentinelState};
  }
  return fAttributeSettingStack.back();
}

void ZEBImportPolicy::MarkTopMatched() {
  if (fAttributeSettingStack.empty()) {
    ZEB_ASSERT(false, "fAttributeSettingStack.size () > 0");
    return;
  }
  if (fAttributeSettingStack.back().second == kStyleOrGradientState) fAttributeSettingStack.back().second = kMatchedState;
}

void ZEBImportPolicy::KeepFoundElement(IDOMElement* found, FVXImportHelper& helper) {
  const AttributeSetting top = TopAttributeSetting();
  if (top.second != kGradientStopState) {
    helper.SetRecordUnresolvedReference(kFalse);
    return;
  }
  ZEB_ASSERT(top.first == helper.GetElementID(), "attributeSettingState.first == elementID");
  // A stop that refuses the change keeps what it has; the import goes on.
  static_cast<void>(found->SetAttributes(helper.GetResolvedAttributes(), 1));
}

void ZEBImportPolicy::PopAttributeSetting() {
  if (fAttributeSettingStack.empty()) {
    ZEB_ASSERT(false, "fAttributeSettingStack.size () > 0");
    return;
  }
  fAttributeSettingStack.pop_back();
}
