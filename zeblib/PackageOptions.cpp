/*
 * Builds the set order on CompareNoCase, so "A/b" and "a/B" take one place.
 */
#include "zeblib/PackageOptions.h"

#include "zeblib/PackageUtils.h"

namespace zeblib {

using vendra::tqs::TqPath;

bool PathLessNoCase::operator()(const TqPath& a, const TqPath& b) const {
  return CompareNoCase(a.GetPath(vendra::tqs::kTqPathSlash), b.GetPath(vendra::tqs::kTqPathSlash)) < 0;
}

}  // namespace zeblib
