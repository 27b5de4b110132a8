// Swatches: colours, tints, gradients and mixed inks, in the document's
// swatch list. Protected swatches are in the list and the index but are not
// renamed; a swatch depends on the swatches it refers to (one level).
#ifndef SOURCE_COMPONENTS_ZEB_ZEBSWATCHESRESTYPE_H_
#define SOURCE_COMPONENTS_ZEB_ZEBSWATCHESRESTYPE_H_

#include "source/components/zeb/BaseZEBResourceType.h"

class ZEBSwatchesResType final : public BaseZEBResourceType {
 public:
  explicit ZEBSwatchesResType(IQzUnknown* boss) : BaseZEBResourceType(boss, zeb::kSwatchesTypeID) {}

  // Unlike the other kinds it replaces `out` (every caller passes a fresh list).
  void CollectResources(IDataBase* db, UIDList& out) override;
  void AddDependentResources(UIDList& resources) override;
  bool16 IsWorkspaceResource(IQzUnknown* resource) override;
  bool HandlesResource(const UIDRef& resource) override;
  HostError DeleteResource(const UIDRef& resource) override;
  bool16 CanRename(const UIDRef& resource) override;
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBSWATCHESRESTYPE_H_
