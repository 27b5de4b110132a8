/*
 * Finds an existing resource that can stand for an incoming one, or creates the incoming one under
 * a numbered name. OnElementCreateWithName runs the whole path: QueryElementWithName searches and
 * leaves its verdict in fRenameAllowed and fIdenticalFound, and CreateRenamed follows when
 * renaming is allowed and the search came back empty. The search compares with IsIdentical and
 * moves on with NextCandidate. CreateRenamed fills fRenameMap, which later inks and
 * ShouldRecordSelfIDs read, so the order in which elements are brought in matters.
 */
#include "source/components/zeb/ZEBAutoRenameResourceImportPolicy.h"

#include <algorithm>
#include <string>

#include "platform/host/FVXImportPolicyHelper.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ScriptIDs.h"
#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"
#include "source/components/zeb/ZEBResourceKinds.h"

using host::QPtr;

namespace {

// Mixed ink groups; the host's mixed inks are kMixedInkElement.
constexpr ScriptID kMixedInkGroupElement = FourCC("MxSg");

bool IsMixedInk(ScriptID elementID) {
  return elementID == kMixedInkGroupElement || elementID == kMixedInkElement;
}

// Empty both for a missing name and for an empty one; the callers treat the two alike, as nothing
// to number.
WideString NameIn(const DOMAttributeList& attributes) {
  const ScriptData* name = host::FindAttribute(attributes, kNameAttribute);
  return name ? name->GetString() : WideString();
}

// ASCII digits, the same ones Numbered writes. Digits of other scripts count as part of the name.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

WideString Numbered(const WideString& base, uint32_t n) {
  WideString name = base;
  const std::string digits = " " + std::to_string(n);
  return name.Append(WideString(std::u16string(digits.begin(), digits.end())));
}

DOMAttributeList NameComparison(const WideString& name) { return {{kNameAttribute, ScriptData::String(name)}}; }

// Replaces each list of ink references by the names of the inks, each
// once, so that mixed inks compare by what they mix rather than by which
// objects stand for it.
void CompareInksByName(DOMAttributeList& attributes, IDataBase* db) {
  for (const auto& [references, names] : {std::pair{kMixedInksAttribute, kMixedInkNamesAttribute},
                                          std::pair{kMixedSpotsAttribute, kMixedSpotNamesAttribute}}) {
    const ScriptData* list = host::FindAttribute(attributes, references);
    if (!list) continue;
    std::vector<UID> inks;
    list->CollectObjects(inks);
    std::vector<ScriptData> inkNames;
    for (UID ink : inks) {
      // An ink that cannot be instantiated in `db`, or that has no name, drops out of the
      // comparison.
      QPtr<IDOMElement> element(db ? static_cast<IDOMElement*>(db->Instantiate(ink, IID_IDOMELEMENT)) : nullptr);
      ScriptData name;
      if (!element || !element->GetAttribute(kNameAttribute, name)) continue;
      const bool listed = std::any_of(inkNames.begin(), inkNames.end(),
                                      [&](const ScriptData& known) { return known.IsEqual(name); });
      if (!listed) inkNames.push_back(name);
    }
    // `list` points into `attributes`, so it must not be used from here on: setting and erasing
    // attributes can move the entries.
    host::SetAttribute(attributes, names, ScriptData::List(std::move(inkNames)));
    // Captured by copy: clang 14 cannot capture a structured binding.
    std::erase_if(attributes, [id = references](const DOMAttribute& a) { return a.id == id; });
  }
}

// A numbered copy differs from the incoming resource in just these two. If they counted, "Blue 2"
// could not be found identical to an incoming "Blue".
bool IgnoredInIdentity(ScriptID id) { return id == kSelfAttribute || id == kNameAttribute; }

// Every attribute of `incoming` is on `existing` with an equal value, and
// the two have the same others, Self and the name aside.
bool SameAttributes(const DOMAttributeList& incoming, const DOMAttributeList& existing) {
  const auto counted = [](const DOMAttributeList& list) {
    return std::count_if(list.begin(), list.end(), [](const DOMAttribute& a) { return !IgnoredInIdentity(a.id); });
  };
  // The loop below looks from `incoming` to `existing` and would miss extras on the other side:
  // {A=1} against {A=1, B=2} passes it, but the counts 1 and 2 differ here.
  if (counted(incoming) != counted(existing)) return false;
  return std::all_of(incoming.begin(), incoming.end(), [&](const DOMAttribute& attribute) {
    if (IgnoredInIdentity(attribute.id)) return true;
    const ScriptData* have = host::FindAttribute(existing, attribute.id);
    return have && have->IsEqual(attribute.value);
  });
}

}  // namespace

ZEBAutoRenameResourceImportPolicy::ZEBAutoRenameResourceImportPolicy(IQzUnknown* boss) : ZEBImportPolicy(boss) {}

ZEBAutoRenameResourceImportPolicy::~ZEBAutoRenameResourceImportPolicy() {
  fRenameMap.clear();
  fKindCache.clear();
}

void ZEBAutoRenameResourceImportPolicy::OnElementCreated(IDOMElement* parent, IDOMElement* element, bool16 matched) {
  if (!matched) {
    QPtr<IFVXImportPolicyHelper> helper(this, IID_IFVXIMPORTPOLICYHELPER);
    // The host placed it under its parent already; adding is then nothing.
    if (helper) static_cast<void>(helper->AddChildElement(parent, element));
  }
  ZEBImportPolicy::OnElementCreated(parent, element, matched);
}

bool16 ZEBAutoRenameResourceImportPolicy::ShouldRecordSelfIDs() { return fRenameMap.empty() ? kFalse : kTrue; }

// Three outcomes: an element found is kept and returned with its reference; a name clash without
// an identical resource creates a renamed one; otherwise null. With a different "Blue" present and
// "Blue 2" free, the search ends empty with fRenameAllowed set, and "Blue 2" is created.
IDOMElement* ZEBAutoRenameResourceImportPolicy::OnElementCreateWithName(IDOMElement* parent, const WideString& name,
                                                                        FVXImportHelper& helper) {
  QPtr<IDOMElement> found(QueryElementWithName(parent, name, helper));
  if (found) {
    KeepFoundElement(found.get(), helper);
    return found.forget();
  }
  if (fRenameAllowed && !fIdenticalFound && !NameIn(helper.GetResolvedAttributes()).IsEmpty()) {
    return CreateRenamed(parent, helper);
  }
  return nullptr;
}

IDOMElement* ZEBAutoRenameResourceImportPolicy::QueryElementWithName(IDOMElement* parent, const WideString&,
                                                                     FVXImportHelper& helper) {
  if (!parent) {
    ZEB_ASSERT(false, "ZEBAutoRenameResourceImportPolicy::QueryElementWithName() - Parent element is nil!");
    return nullptr;
  }
  // Both stay false for a type that is not matched by attributes and for a match that may not be
  // renamed, so OnElementCreateWithName then creates nothing itself.
  fRenameAllowed = kFalse;
  fIdenticalFound = kFalse;
  QPtr<IFVXImportPolicyHelper> policyHelper(this, IID_IFVXIMPORTPOLICYHELPER);
  if (!policyHelper) return nullptr;
  const ScriptID elementID = helper.GetElementID();
  DOMAttributeList comparison;
  QPtr<IDOMElement> match;
  // A type without attributes to compare is matched by type alone, as the next available element
  // or as the preferences element of the parent.
  if (!ShouldCompareAttributes(elementID, helper.GetResolvedAttributes(), comparison)) {
    match.reset(ShouldUseNextAvailable(elementID) ? policyHelper->QueryNext(parent, elementID)
                                                  : policyHelper->QueryPrefs(parent, elementID));
  } else {
    match.reset(policyHelper->QueryMatch(parent, elementID, comparison));
    const WideString incomingName = NameIn(comparison);
    bool renamable = false;
    if (match && !incomingName.IsEmpty()) {
      IZEBResourceType* kind = KindOf(match.get());
      // An object that no resource kind handles counts as renamable. When a kind refuses, the
      // match is returned as it is, even if its attributes differ.
      renamable = !kind || kind->CanRename(GetUIDRef(match.get()));
    }
    if (renamable) {
      fRenameAllowed = kTrue;
      std::vector<WideString> tried{incomingName};
      // Each pass accepts the match or trades it for the element of the next numbered name. With
      // "Blue" and "Blue 2" different and "Blue 3" identical, it ends on "Blue 3"; with no "Blue
      // 3" the match turns null and the loop ends with fIdenticalFound false. It terminates
      // because `tried` grows by a name on each trade, and a name nobody has stops it.
      while (!fIdenticalFound && match) {
        if (IsIdentical(match.get(), helper)) {
          fIdenticalFound = kTrue;
        } else {
          match.reset(NextCandidate(parent, elementID, incomingName, tried));
        }
      }
    }
  }
  if (match) MarkTopMatched();
  return match.forget();
}

IZEBResourceType* ZEBAutoRenameResourceImportPolicy::KindOf(IDOMElement* element) {
  const UIDRef ref = GetUIDRef(element);
  if (!ref.GetDataBase() || ref.GetUID() == kInvalidUID) return nullptr;
  const ClassID cls = ref.GetDataBase()->GetClass(ref.GetUID());
  // One class can hold two kinds (character and paragraph styles), so a
  // cached kind confirms before it is taken.
  if (const auto cached = fKindCache.find(cls); cached != fKindCache.end() && cached->second->HandlesResource(ref)) {
    return cached->second.get();
  }
  for (QPtr<IZEBResourceType>& kind : zeb::ListResourceTypes()) {
    if (!kind->HandlesResource(ref)) continue;
    // Taken before the move empties `kind`. The assignment can replace, and so release, another
    // kind cached for the same class, so a pointer from KindOf should not be kept across a later
    // call.
    IZEBResourceType* found = kind.get();
    fKindCache[cls] = std::move(kind);
    return found;
  }
  return nullptr;
}

// Compares attributes first, then one level of children; names are left out at both levels, and
// children of children are not looked at.
bool ZEBAutoRenameResourceImportPolicy::IsIdentical(IDOMElement* existing, const FVXImportHelper& helper) {
  IDataBase* db = GetDataBase(existing);
  DOMAttributeList incoming = helper.GetResolvedAttributes();
  DOMAttributeList own = existing->GetAttributes();
  // Both sides look up their inks in the existing element's database, so equal references give
  // equal names.
  if (IsMixedInk(helper.GetElementID())) {
    CompareInksByName(incoming, db);
    CompareInksByName(own, db);
  }
  if (!SameAttributes(incoming, own)) return false;
  const std::vector<FVXImportHelper::IncomingChild>& children = helper.GetIncomingChildren();
  // An incoming element without children is content with equal attributes, whatever children the
  // existing one has.
  if (children.empty()) return true;
  std::vector<QPtr<IDOMElement>> remaining = existing->GetChildren();
  if (remaining.size() != children.size()) return false;
  for (const FVXImportHelper::IncomingChild& child : children) {
    // Pairs the incoming child with the first unpaired child of its type and does not try a second
    // one. Two children of one type in swapped order therefore make the resources different.
    const auto same = std::find_if(remaining.begin(), remaining.end(), [&](const QPtr<IDOMElement>& candidate) {
      return candidate->GetElementType() == child.elementID;
    });
    if (same == remaining.end() || !SameAttributes(child.attributes, (*same)->GetAttributes())) return false;
    // A paired child is taken out so that it cannot stand for two incoming ones.
    remaining.erase(same);
  }
  return true;
}

IDOMElement* ZEBAutoRenameResourceImportPolicy::NextCandidate(IDOMElement* parent, ScriptID elementID,
                                                              const WideString& incomingName,
                                                              std::vector<WideString>& tried) {
  // Numbering restarts from the bare name: an incoming "Blue 5" tries "Blue 2" first. An incoming
  // "Blue 2" is itself in `tried`, so its first candidate is "Blue 3".
  const WideString base = StripNumericSuffix(incomingName);
  WideString candidate;
  for (uint32_t n = 2;; ++n) {
    candidate = Numbered(base, n);
    if (std::find(tried.begin(), tried.end(), candidate) == tried.end()) break;
  }
  // Recorded before the query, so that the next call moves on to a higher number. Null from the
  // query means the name is free, which ends the caller's search: an identical resource beyond a
  // gap in the numbers is not found.
  tried.push_back(candidate);
  return QueryNamed(parent, elementID, candidate);
}

IDOMElement* ZEBAutoRenameResourceImportPolicy::CreateRenamed(IDOMElement* parent, FVXImportHelper& helper) {
  const ScriptID elementID = helper.GetElementID();
  DOMAttributeList attributes = helper.GetResolvedAttributes();
  const auto nameAt = std::find_if(attributes.begin(), attributes.end(),
                                   [](const DOMAttribute& a) { return a.id == kNameAttribute; });
  ZEB_ASSERT(nameAt != attributes.end(), "nameLocation >= 0");
  if (nameAt == attributes.end()) return nullptr;
  // Copied out first, because erasing the entry invalidates `nameAt`.
  const WideString incomingName = nameAt->value.GetString();
  attributes.erase(nameAt);

  WideString newName = incomingName;
  // The ink finds the new name only if its colour passed through here earlier, so a caller has to
  // bring in colours before inks. The map is keyed by name alone, without the element type.
  if (elementID == kInkElement) {
    // An ink follows the new name of its spot colour; one whose colour was
    // not renamed keeps its own.
    if (const auto renamed = fRenameMap.find(QzString(incomingName)); renamed != fRenameMap.end()) {
      newName = renamed->second.newName.GetText();
    }
  } else {
    newName = FreeName(parent, elementID, incomingName);
  }
  attributes.push_back({kNameAttribute, ScriptData::String(newName)});
  QPtr<IDOMElement> created(parent->CreateChildElement(elementID, attributes));
  if (!created) return nullptr;
  // The first record for a name stays. When colour "Spot" became "Spot 2", the ink "Spot" gets
  // that name too, but the record keeps the colour's UID. A failed creation has returned above and
  // leaves no record.
  fRenameMap.try_emplace(QzString(incomingName), RenameRecord{QzString(newName), GetUID(created.get())});
  return created.forget();
}

// Unlike NextCandidate, it asks the parent about each number from 2 upwards and keeps no list.
// With "Blue 2" taken, both "Blue" and "Blue 7" give "Blue 3".
WideString ZEBAutoRenameResourceImportPolicy::FreeName(IDOMElement* parent, ScriptID elementID,
                                                       const WideString& incomingName) {
  const WideString base = StripNumericSuffix(incomingName);
  for (uint32_t n = 2;; ++n) {
    const WideString candidate = Numbered(base, n);
    // Holds the reference QueryNamed returns, which is released on each round.
    QPtr<IDOMElement> taken(QueryNamed(parent, elementID, candidate));
    if (!taken) return candidate;
  }
}

IDOMElement* ZEBAutoRenameResourceImportPolicy::QueryNamed(IDOMElement* parent, ScriptID elementID,
                                                           const WideString& name) {
  QPtr<IFVXImportPolicyHelper> policyHelper(this, IID_IFVXIMPORTPOLICYHELPER);
  return policyHelper ? policyHelper->QueryMatch(parent, elementID, NameComparison(name)) : nullptr;
}

WideString ZEBAutoRenameResourceImportPolicy::StripNumericSuffix(const WideString& name) {
  const std::u16string& units = name.Units();
  if (!units.empty() && std::all_of(units.begin(), units.end(), IsDigit)) return name;
  // For "Red 12" `end` goes from 6 back to 4, just after the space, and the second loop takes it
  // to 3, leaving "Red". A single number is removed, so "Red 1 2" gives "Red 1".
  size_t end = units.size();
  while (end > 0 && IsDigit(units[end - 1])) --end;
  // Unchanged without trailing digits, with nothing before them, or when they touch the word, as
  // in "Red12".
  if (end == units.size() || end == 0 || !IsSpace(units[end - 1])) return name;
  while (end > 0 && IsSpace(units[end - 1])) --end;
  // Nothing but the number would be left of " 12": it is a name of its own.
  if (end == 0) return name;
  return WideString(units.substr(0, end));
}

ZEB_REGISTER_IMPLEMENTATION(ZEBAutoRenameResourceImportPolicy, kZEBAutoRenameResourceImportPolicyImpl);
