// Character and paragraph styles: one style class for both, told apart by
// the style type their IStyleInfo reports (0 character, 1 paragraph).
//
// A kind lists its container's style hierarchy and the container's default
// style, completes a list with the styles the listed ones are based on (one
// level), and deletes through the host's delete command of the style's type.
#ifndef SOURCE_COMPONENTS_ZEB_BASEZEBSTYLERESOURCETYPE_H_
#define SOURCE_COMPONENTS_ZEB_BASEZEBSTYLERESOURCETYPE_H_

#include "source/components/zeb/BaseZEBResourceType.h"

class BaseZEBStyleResourceType : public BaseZEBResourceType {
 public:
  using BaseZEBResourceType::BaseZEBResourceType;

  void CollectResources(IDataBase* db, UIDList& out) override;
  void AddDependentResources(UIDList& resources) override;
  // A resource outside the hierarchy still counts when it has no name.
  bool16 IsWorkspaceResource(IQzUnknown* resource) override;
  bool HandlesResource(const UIDRef& resource) override;
  HostError DeleteResource(const UIDRef& resource) override;
  bool16 CanRename(const UIDRef& resource) override;

 protected:
  // The style type of this kind's styles.
  int32_t StyleType() const;
};

class ZEBCharacterStylesResType final : public BaseZEBStyleResourceType {
 public:
  explicit ZEBCharacterStylesResType(IQzUnknown* boss)
      : BaseZEBStyleResourceType(boss, zeb::kCharacterStylesTypeID) {}
};

class ZEBParagraphStylesResType final : public BaseZEBStyleResourceType {
 public:
  explicit ZEBParagraphStylesResType(IQzUnknown* boss)
      : BaseZEBStyleResourceType(boss, zeb::kParagraphStylesTypeID) {}
};

namespace zeb {

// One level of based-on objects: for each listed resource answering `iid`
// with a non-zero based-on UID, that UID is appended once, after all the
// listed ones, unless the list holds it. `BasedOn` reads the UID.
template <class Info>
void AppendBasedOn(UIDList& resources, InterfaceID iid) {
  IDataBase* db = resources.GetDataBase();
  UIDList parents(db);
  for (size_t i = 0; i < resources.Length(); ++i) {
    host::QPtr<Info> info(static_cast<Info*>(QueryAt(resources.GetRef(i), iid)));
    if (!info) continue;
    const UID basedOn = info->GetBasedOn();
    if (basedOn != kInvalidUID && parents.Location(basedOn) < 0) parents.Append(basedOn);
  }
  for (UID parent : parents.UIDs()) {
    if (resources.Location(parent) < 0) resources.Append(parent);
  }
}

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_BASEZEBSTYLERESOURCETYPE_H_
