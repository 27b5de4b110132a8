// Object styles: the object style container's entries in order, completed
// with their based-on object styles (one level), deleted by the host's
// delete command. The root object style may not be renamed.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBOBJECTSTYLESRESTYPE_H_
#define SOURCE_COMPONENTS_ZEB_ZEBOBJECTSTYLESRESTYPE_H_

#include "source/components/zeb/BaseZEBResourceType.h"

class ZEBObjectStylesResType final : public BaseZEBResourceType {
 public:
  explicit ZEBObjectStylesResType(IQzUnknown* boss) : BaseZEBResourceType(boss, zeb::kObjectStylesTypeID) {}

  void CollectResources(IDataBase* db, UIDList& out) override;
  void AddDependentResources(UIDList& resources) override;
  bool HandlesResource(const UIDRef& resource) override;
  HostError DeleteResource(const UIDRef& resource) override;
  bool16 CanRename(const UIDRef& resource) override;
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBOBJECTSTYLESRESTYPE_H_
