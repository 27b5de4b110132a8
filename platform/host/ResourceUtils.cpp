// The swatch, stroke style and object style utilities.
#include <algorithm>

#include "platform/host/DOMElement.h"
#include "platform/host/DocumentParts.h"
#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ObjectStyleUtils.h"
#include "platform/host/StrokeStyleUtils.h"
#include "platform/host/SwatchUtils.h"

namespace host {
namespace {

// Answers questions about swatches, stroke styles and object styles, and deletes the first two.
// Each class adds one interface to a boss and keeps no state: lists come from the database's
// workspace through QueryWorkspaceContainer, flags and references from the resource's DOM element.
// Both delete methods end in RemoveResource, but swatches are first checked against the list and
// the protected flag. The classes are local to this file, so RegisterResourceUtilsParts is what
// ties them to their implementation IDs.
bool IsSwatchClass(ClassID cls) {
  return cls == kColorSwatchBoss || cls == kTintSwatchBoss || cls == kGradientSwatchBoss ||
         cls == kMixedInkSwatchBoss;
}

// Adds the swatches that the attributes refer to, nested lists and records included. Targets of
// other classes are passed over, and the Location test keeps each UID single: attributes that
// refer to swatch 12 twice add it once.
void AppendSwatchTargets(IDataBase* db, const DOMAttributeList& attributes, UIDList& out) {
  std::vector<UID> targets;
  for (const DOMAttribute& attribute : attributes) attribute.value.CollectObjects(targets);
  for (UID target : targets) {
    if (IsSwatchClass(db->GetClass(target)) && out.Location(target) < 0) out.Append(target);
  }
}

class SwatchUtilsImpl final : public CQzUnknown<ISwatchUtils> {
 public:
  explicit SwatchUtilsImpl(IQzUnknown* boss) : CQzUnknown<ISwatchUtils>(boss) {}

  ISwatchList* QuerySwatchList(IDataBase* db) override {
    return static_cast<ISwatchList*>(QueryWorkspaceContainer(db, IID_ISWATCHLIST));
  }
  // Fills out with the swatches that this swatch's own element and its direct children refer to;
  // grandchildren are not visited.
  void GetDependents(const UIDRef& swatch, UIDList& out) override {
    // Replaced before the element is looked up, so a swatch without one leaves an empty list bound
    // to the right database, not the caller's old content.
    out = UIDList(swatch.GetDataBase());
    QPtr<IDOMElement> element(static_cast<IDOMElement*>(swatch.Instantiate(IID_IDOMELEMENT)));
    if (!element) return;
    AppendSwatchTargets(swatch.GetDataBase(), element->GetAttributes(), out);
    for (const QPtr<IDOMElement>& child : element->GetChildren()) {
      AppendSwatchTargets(swatch.GetDataBase(), child->GetAttributes(), out);
    }
  }
  bool16 IsProtected(const UIDRef& swatch) override {
    QPtr<IQzUnknown> element(swatch.Instantiate(IID_IDOMELEMENT));
    return (GetElementFlags(element.get()) & kElementProtected) != 0 ? kTrue : kFalse;
  }
};

class SwatchIndexImpl final : public CQzUnknown<ISwatchIndex> {
 public:
  explicit SwatchIndexImpl(IQzUnknown* boss) : CQzUnknown<ISwatchIndex>(boss) {}
  int32_t Location(IDataBase* db, UID swatch) override {
    QPtr<ISwatchList> list(static_cast<ISwatchList*>(QueryWorkspaceContainer(db, IID_ISWATCHLIST)));
    // -1 stands for "no list" here, so a caller testing for a negative index need not tell that
    // case apart.
    return list ? list->Location(swatch) : -1;
  }
};

class SwatchDeleteUtilsImpl final : public CQzUnknown<ISwatchDeleteUtils> {
 public:
  explicit SwatchDeleteUtilsImpl(IQzUnknown* boss) : CQzUnknown<ISwatchDeleteUtils>(boss) {}
  // The three integers are ignored. An empty selection from the list's own database succeeds
  // without removing anything.
  HostError DeleteSwatches(ISwatchList* list, const UIDList& swatches, int32_t, int32_t, int32_t) override {
    IDataBase* db = ::GetDataBase(list);
    // UIDs have meaning only within their own database, so a selection from another one is
    // refused.
    if (!db || db != swatches.GetDataBase()) return kFailure;
    const UID none = FindBySelf(db, WideString(u"Color/None"));
    // The whole selection is checked before the first removal. With an ordinary swatch followed by
    // a protected one, the call returns kFailure and the ordinary one is still there; merging the
    // two loops would lose that.
    for (UID swatch : swatches.UIDs()) {
      if (list->Location(swatch) < 0) return kFailure;
      QPtr<IQzUnknown> element(db->Instantiate(swatch, IID_IDOMELEMENT));
      if (GetElementFlags(element.get()) & kElementProtected) return kFailure;
    }
    // The first error ends the loop and goes back to the caller, leaving the later swatches
    // untried.
    for (UID swatch : swatches.UIDs()) {
      if (const HostError error = RemoveResource(db, swatch, none); error != kSuccess) return error;
    }
    return kSuccess;
  }
};

class StrokeStyleUtilsImpl final : public CQzUnknown<IStrokeStyleUtils> {
 public:
  explicit StrokeStyleUtilsImpl(IQzUnknown* boss) : CQzUnknown<IStrokeStyleUtils>(boss) {}
  IStrokeStyleGroup* QueryStrokeStyleList(IDataBase* db) override {
    return static_cast<IStrokeStyleGroup*>(QueryWorkspaceContainer(db, IID_ISTROKESTYLEGROUP));
  }
  bool16 TestStrokeStyle(ClassID cls, UID style) override {
    // Both conditions must hold: a built-in class fails whatever the UID, and any other class
    // fails with kInvalidUID.
    return cls != kBuiltInStrokeStyleBoss && style != kInvalidUID ? kTrue : kFalse;
  }
  HostError DeleteStrokeStyles(const UIDList& styles, uint32_t id, IQzUnknown*) override {
    // The id acts as a guard: a call with any id but kStrokeStyleDeleteID removes nothing.
    if (id != kStrokeStyleDeleteID || !styles.GetDataBase()) return kFailure;
    for (UID style : styles.UIDs()) {
      // Stroke styles pass kInvalidUID where swatches pass the UID found for "Color/None".
      if (const HostError error = RemoveResource(styles.GetDataBase(), style, kInvalidUID); error != kSuccess) {
        return error;
      }
    }
    return kSuccess;
  }
};

class ObjectStyleUtilsImpl final : public CQzUnknown<IObjectStyleUtils> {
 public:
  explicit ObjectStyleUtilsImpl(IQzUnknown* boss) : CQzUnknown<IObjectStyleUtils>(boss) {}
  // Only exactly 1 counts as flagged; 2 or -1 gives kFalse. It pairs with the 0 or 1 that
  // GetRenameTestValue returns.
  bool16 IsFlagged(int32_t value) override { return value == 1 ? kTrue : kFalse; }
};

}  // namespace

void RegisterResourceUtilsParts() {
  RegisterHostImplementation<SwatchUtilsImpl>(kSwatchUtilsImpl);
  RegisterHostImplementation<SwatchIndexImpl>(kSwatchIndexImpl);
  RegisterHostImplementation<SwatchDeleteUtilsImpl>(kSwatchDeleteUtilsImpl);
  RegisterHostImplementation<StrokeStyleUtilsImpl>(kStrokeStyleUtilsImpl);
  RegisterHostImplementation<ObjectStyleUtilsImpl>(kObjectStyleUtilsImpl);
}

}  // namespace host
