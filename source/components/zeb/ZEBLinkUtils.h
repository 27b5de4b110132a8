// ZEBLinkUtils: IZEBLinkUtils on the utilities object. It keeps nothing
// between calls; the replace command it runs belongs to the command
// processor's caller, which releases it once it has run.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBLINKUTILS_H_
#define SOURCE_COMPONENTS_ZEB_ZEBLINKUTILS_H_

#include <vector>

#include "source/components/zeb/IZEBLinkUtils.h"

// Serves callers in three ways: updating link objects after an import, querying links by resource,
// object or type, and checking or deleting linked resources. The methods with inline bodies do no
// work, and callers must go by their answers, since the arguments are left as they were.
class ZEBLinkUtils final : public CQzUnknown<IZEBLinkUtils> {
 public:
  explicit ZEBLinkUtils(IQzUnknown* boss) : CQzUnknown<IZEBLinkUtils>(boss) {}

  HostError UpdateAssetLinks(IQzStream* stream, const UIDList& imported, const UIDList& newItems, int32_t unused1,
                             int32_t unused2) override;
  HostError ReplaceLinkObjects(const UIDList& imported, const UIDList& newItems, UID linkResource) override;
  // Reports no update; the flag behind the pointer is not written.
  bool16 UpdateLinkObjects(const UIDList&, bool16*, const UIDList&) override { return kFalse; }
  // GetLinkResources builds on this answer and therefore finds nothing either.
  bool16 GetLinkObjects(const UIDList&, UIDList&) override { return kFalse; }
  bool16 GetLinkResources(const UIDList& items, UIDList& out) override;
  // Has no effect: list and resource are both ignored.
  void SetLinkObjectResources(const UIDList&, const UIDRef&) override {}
  bool16 QueryLinksOfResource(const UIDRef& resource, ILink::LinkType type, std::vector<UID>& out) override;
  bool16 QueryLinksOfResources(const UIDList& resources, UIDList& out) override;
  bool16 QueryLinksOfObject(const UIDRef& object, ILink::LinkType type, std::vector<UID>& out) override;
  bool16 QueryLinksOfObjects(const UIDList& objects, UIDList& out) override;
  bool16 QueryLinksOfType(IDataBase* db, ILink::LinkType type, std::vector<UID>& out) override;
  void DeleteUnusedResources(const UIDList& current, const std::vector<UID>& previous, UID owner) override;
  bool16 HasImportedLinkResource(const UIDList& items) override;
};

#endif  // SOURCE_COMPONENTS_ZEB_ZEBLINKUTILS_H_
