/*
 * Gathers, expands, tests and deletes swatches by delegating to the host's swatch services, which
 * each method that needs them fetches anew, so no state is held here. Gathering fills a list bound
 * to one database, and expansion appends to such a list what its swatches refer to. When a service
 * cannot be had, gathering and expansion leave the caller's list as it was, and deletion reports
 * kFailure.
 */
#include "source/components/zeb/ZEBSwatchesResType.h"

#include "platform/host/HostIDs.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Session.h"
#include "platform/host/SwatchUtils.h"

using host::QPtr;

namespace {

// The returned pointer takes over the reference the query hands out, so callers release nothing
// themselves.
template <class T>
QPtr<T> Utility(InterfaceID iid) {
  return QPtr<T>(static_cast<T*>(UtilsBoss::QueryUtils(iid)));
}

}  // namespace

void ZEBSwatchesResType::CollectResources(IDataBase* db, UIDList& out) {
  QPtr<ISwatchUtils> utils = Utility<ISwatchUtils>(IID_ISWATCHUTILS);
  QPtr<ISwatchList> list(utils ? utils->QuerySwatchList(db) : nullptr);
  if (!list) return;
  out = UIDList(db);
  for (int32_t i = 0; i < list->GetCount(); ++i) out.Append(list->GetNthSwatchUID(i));
}

void ZEBSwatchesResType::AddDependentResources(UIDList& resources) {
  QPtr<ISwatchUtils> utils = Utility<ISwatchUtils>(IID_ISWATCHUTILS);
  if (!utils) return;
  // Swatches appended here are not expanded in turn.
  const size_t listed = resources.Length();
  for (size_t i = 0; i < listed; ++i) {
    // An entry without the resource name interface stays listed but contributes no dependents.
    QPtr<IQzUnknown> named(zeb::QueryAt(resources.GetRef(i), IID_IRESOURCENAME));
    if (!named) continue;
    UIDList dependents(resources.GetDataBase());
    utils->GetDependents(resources.GetRef(i), dependents);
    for (UID dependent : dependents.UIDs()) {
      // If A and B both refer to C, C is appended for A and found already listed for B.
      if (resources.Location(dependent) < 0) resources.Append(dependent);
    }
  }
}

bool16 ZEBSwatchesResType::IsWorkspaceResource(IQzUnknown* resource) {
  if (BaseZEBResourceType::IsWorkspaceResource(resource)) return kTrue;
  QPtr<ISwatchIndex> index = Utility<ISwatchIndex>(IID_ISWATCHINDEX);
  // Location gives a position, so 0 is a hit and only a negative result means absent.
  return index && index->Location(GetDataBase(resource), GetUID(resource)) >= 0 ? kTrue : kFalse;
}

bool ZEBSwatchesResType::HandlesResource(const UIDRef& resource) {
  // The class is read through the database, so this test has to come first.
  if (!resource.GetDataBase()) return false;
  const ClassID cls = resource.GetDataBase()->GetClass(resource.GetUID());
  return cls == kColorSwatchBoss || cls == kTintSwatchBoss || cls == kMixedInkSwatchBoss ||
         cls == kGradientSwatchBoss;
}

HostError ZEBSwatchesResType::DeleteResource(const UIDRef& resource) {
  QPtr<ISwatchUtils> utils = Utility<ISwatchUtils>(IID_ISWATCHUTILS);
  QPtr<ISwatchDeleteUtils> deleter = Utility<ISwatchDeleteUtils>(IID_ISWATCHDELETEUTILS);
  QPtr<ISwatchList> list(utils ? utils->QuerySwatchList(resource.GetDataBase()) : nullptr);
  if (!deleter || !list) return kFailure;
  UIDList swatches(resource.GetDataBase());
  swatches.Append(resource.GetUID());
  return deleter->DeleteSwatches(list.get(), swatches, 0, 1, 0);
}

bool16 ZEBSwatchesResType::CanRename(const UIDRef& resource) {
  QPtr<ISwatchUtils> utils = Utility<ISwatchUtils>(IID_ISWATCHUTILS);
  // Without the utilities protection cannot be looked up, and the answer is kTrue.
  return utils && utils->IsProtected(resource) ? kFalse : kTrue;
}

ZEB_REGISTER_RESOURCE_TYPE(ZEBSwatchesResType, kZEBSwatchesResTypeImpl);
