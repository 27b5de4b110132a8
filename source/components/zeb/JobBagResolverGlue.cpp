#include "source/components/zeb/JobBagResolverGlue.h"

#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBConversions.h"

namespace zeb {

int32_t ExplodeLocationResolverGlue::ResolveLocation(const vendra::tqs::TqString& id, const vendra::tqs::TqPath& entry,
                                                     const vendra::tqs::TqFile& proposed, vendra::tqs::TqFile& out) {
  FVFile chosen;
  switch (host_.ResolveLocation(ToWide(id), FVPath(entry), FVFile(proposed), chosen)) {
    case zeblib::kExplodeLocationUse:
      out = chosen;
      return zeblib::kExplodeLocationUse;
    case zeblib::kExplodeLocationSkip:
      return zeblib::kExplodeLocationSkip;
    default:
      return zeblib::kExplodeLocationKeep;
  }
}

int32_t ExplodeConflictResolverGlue::ResolveConflict(const vendra::tqs::TqString& id, const vendra::tqs::TqPath& entry,
                                                     uint64_t entryTime, const vendra::tqs::TqFile& existing,
                                                     uint64_t existingTime, vendra::tqs::TqFile& out) {
  FVFile chosen;
  const int32_t answer =
      host_.ResolveConflict(ToWide(id), FVPath(entry), entryTime, FVFile(existing), existingTime, chosen);
  out = chosen;
  switch (answer) {
    case zeblib::kConflictOverwrite:
    case zeblib::kConflictSkip:
    case zeblib::kConflictUseFile:
      return answer;
    default:
      return zeblib::kConflictStop;
  }
}

bool PackageLocationResolverGlue::ResolveLocation(int32_t status, const vendra::tqs::TqString& id,
                                                  const zeblib::URI& asset, const vendra::tqs::TqPath& proposed,
                                                  vendra::tqs::TqPath& out) {
  if (status != zeblib::kPackageLocationFirst && status != zeblib::kPackageLocationEmpty &&
      status != zeblib::kPackageLocationInUse) {
    ZEB_ASSERT(false, "Unknown package resolve status!");
    status = zeblib::kPackageLocationFirst;
  }
  FVPath chosen;
  if (!host_.ResolveLocation(status, ToWide(id), ToHost(asset), FVPath(proposed), chosen)) return false;
  out = chosen;
  return true;
}

}  // namespace zeb
