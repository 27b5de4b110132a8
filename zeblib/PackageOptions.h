// PackageOptions and PackageLocationResolver: how JobBagCacheManager::Package
// writes a job bag into a new package, and the callback that lets a caller
// choose the entry path of each asset collected from outside the job bag.
//
// PathLessNoCase orders the set of entry paths already in use, without regard
// to case, so that no two collected names differ only in case.
#ifndef ZEBLIB_PACKAGEOPTIONS_H_
#define ZEBLIB_PACKAGEOPTIONS_H_

#include <cstdint>
#include <set>

#include "platform/tqs/TqPath.h"
#include "platform/tqs/TqString.h"
#include "zeblib/URI.h"

namespace zeblib {

struct PackageOptions {
  // One single-file package (through a temporary file) instead of a folder.
  bool ucf = false;
  // Afterwards forget the job bag's exploded copy in the cache.
  bool forgetOpenJobBag = false;
  // With forgetOpenJobBag: also delete the exploded local folder.
  bool deleteLocalFolder = false;
  // Copy assets that lie outside the job bag in, under "external/".
  bool collectExternalAssets = false;
  // Given to the package writer's Create.
  vendra::tqs::TqString mimeType;
};

// Status values of PackageLocationResolver::ResolveLocation.
inline constexpr int32_t kPackageLocationFirst = 0;  // first question for this asset
inline constexpr int32_t kPackageLocationEmpty = 1;  // the last answer left the out path empty
inline constexpr int32_t kPackageLocationInUse = 2;  // the last answer names a path in use

// Owned by the caller; Package only borrows it for the call.
class PackageLocationResolver {
 public:
  virtual ~PackageLocationResolver() = default;
  // True asks Package to consider `out` as the asset's entry path; false keeps
  // `proposed`. An answer that is unusable (empty, in use, or not a plain
  // relative path) is asked again, a bounded number of times.
  virtual bool ResolveLocation(int32_t status, const vendra::tqs::TqString& id, const URI& asset,
                               const vendra::tqs::TqPath& proposed, vendra::tqs::TqPath& out) = 0;
};

// Orders entry paths by their "/" texts, without regard to case.
struct PathLessNoCase {
  bool operator()(const vendra::tqs::TqPath& a, const vendra::tqs::TqPath& b) const;
};

using PathSetNoCase = std::set<vendra::tqs::TqPath, PathLessNoCase>;

}  // namespace zeblib

#endif  // ZEBLIB_PACKAGEOPTIONS_H_
