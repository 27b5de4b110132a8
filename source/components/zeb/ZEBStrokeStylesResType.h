// Stroke styles: the entries of the document's stroke style list that the
// stroke style utilities' test passes. Built-in styles, which a provider of
// kBuiltInStrokeStyleService stands for, are not the workspace's own.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBSTROKESTYLESRESTYPE_H_
#define SOURCE_COMPONENTS_ZEB_ZEBSTROKESTYLESRESTYPE_H_

#include "source/components/zeb/BaseZEBResourceType.h"

class ZEBStrokeStylesResType final : public BaseZEBResourceType {
 public:
  explicit ZEBStrokeStylesResType(IQzUnknown* boss) : BaseZEBResourceType(boss, zeb::kStrokeStylesTypeID) {}

  void CollectResources(IDataBase* db, UIDList& out) override;
  // Stroke styles depend on nothing.
  void AddDependentResources(UIDList&) override {}
  bool16 IsWorkspaceResource(IQzUnknown* resource) override;
  bool HandlesResource(const UIDRef& resource) override;
  HostError DeleteResource(const UIDRef& resource) override;
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBSTROKESTYLESRESTYPE_H_
