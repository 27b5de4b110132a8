/*
 * Presents a resource's DOM attributes as typed interfaces for styles, names, object styles and
 * stroke styles. Each call goes back to the IDOMElement on the same boss through Attribute or
 * ElementType, so a changed attribute shows at the next call and there is no cache to refresh. A
 * missing element or attribute comes out as an empty value or type 0, which the views turn into
 * their own defaults.
 */
#include "platform/host/ResourceViews.h"

#include "platform/host/DOMElement.h"
#include "platform/host/DocumentParts.h"
#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/ScriptIDs.h"

namespace host {
namespace {

ScriptData Attribute(IQzUnknown* boss, ScriptID id) {
  QPtr<IDOMElement> element(boss, IID_IDOMELEMENT);
  ScriptData value;
  // The result is dropped on purpose: value starts empty, and callers read an absent attribute as
  // an empty string or kInvalidUID.
  if (element) static_cast<void>(element->GetAttribute(id, value));  // absent stays empty
  return value;
}

ScriptID ElementType(IQzUnknown* boss) {
  QPtr<IDOMElement> element(boss, IID_IDOMELEMENT);
  return element ? element->GetElementType() : 0;
}

class StyleInfoView final : public CQzUnknown<IStyleInfo> {
 public:
  explicit StyleInfoView(IQzUnknown* boss) : CQzUnknown<IStyleInfo>(boss) {}
  int32_t GetStyleType() override {
    switch (ElementType(fBoss)) {
      case kCharacterStyleElement: return kCharacterStyle;
      case kParagraphStyleElement: return kParagraphStyle;
      // Every type but character and paragraph lands here, including the 0 that ElementType gives
      // for a boss without an element.
      default: return kTableStyle;
    }
  }
  // GetObject answers kInvalidUID for any kind but an object, so an absent attribute needs no test
  // here.
  UID GetBasedOn() override { return Attribute(fBoss, kBasedOnAttribute).GetObject(); }
};

class ResourceNameView final : public CQzUnknown<IResourceName> {
 public:
  explicit ResourceNameView(IQzUnknown* boss) : CQzUnknown<IResourceName>(boss) {}
  QzString GetName() override { return QzString(Attribute(fBoss, kNameAttribute).GetString()); }
};

class ObjectStyleDataView final : public CQzUnknown<IObjectStyleData> {
 public:
  explicit ObjectStyleDataView(IQzUnknown* boss) : CQzUnknown<IObjectStyleData>(boss) {}
  UID GetBasedOn() override { return Attribute(fBoss, kBasedOnAttribute).GetObject(); }
  // The root object style answers 1, every other 0.
  int32_t GetRenameTestValue() override {
    QPtr<IObjectStyleGroup> group(
        static_cast<IObjectStyleGroup*>(QueryWorkspaceContainer(::GetDataBase(fBoss), IID_IOBJECTSTYLEGROUP)));
    // The root is whichever style stands at index 0 of the workspace's group, so the answer
    // follows the group's order. Without a group it is 0.
    return group && group->IndexOf(::GetUID(fBoss)) == 0 ? 1 : 0;
  }
};

class StrokeStyleView final : public CQzUnknown<IStrokeStyle> {
 public:
  explicit StrokeStyleView(IQzUnknown* boss) : CQzUnknown<IStrokeStyle>(boss) {}
};

}  // namespace

void RegisterResourceViewParts() {
  RegisterHostImplementation<StyleInfoView>(kStyleInfoImpl);
  RegisterHostImplementation<ResourceNameView>(kResourceNameImpl);
  RegisterHostImplementation<ObjectStyleDataView>(kObjectStyleDataImpl);
  RegisterHostImplementation<StrokeStyleView>(kStrokeStyleImpl);
}

}  // namespace host
