// The host's explode and package resolvers as the library asks them: each
// glue object borrows the host resolver for one call and converts the
// arguments and answers both ways.
//
// Host answers the library does not know are mapped to a safe one: an
// unknown location answer keeps the proposed target, an unknown conflict
// answer stops the explode.
#ifndef SOURCE_COMPONENTS_ZEB_JOBBAGRESOLVERGLUE_H_
#define SOURCE_COMPONENTS_ZEB_JOBBAGRESOLVERGLUE_H_

#include "source/components/zeb/IJobBag.h"
#include "zeblib/ExplodeResolvers.h"
#include "zeblib/PackageOptions.h"

namespace zeb {

class ExplodeLocationResolverGlue final : public zeblib::ExplodeLocationResolver {
 public:
  explicit ExplodeLocationResolverGlue(IJobBag::ExplodeLocationResolver& host) : host_(host) {}
  int32_t ResolveLocation(const vendra::tqs::TqString& id, const vendra::tqs::TqPath& entry, const vendra::tqs::TqFile& proposed,
                          vendra::tqs::TqFile& out) override;

 private:
  IJobBag::ExplodeLocationResolver& host_;
};

class ExplodeConflictResolverGlue final : public zeblib::ExplodeConflictResolver {
 public:
  explicit ExplodeConflictResolverGlue(IJobBag::ExplodeConflictResolver& host) : host_(host) {}
  int32_t ResolveConflict(const vendra::tqs::TqString& id, const vendra::tqs::TqPath& entry, uint64_t entryTime,
                          const vendra::tqs::TqFile& existing, uint64_t existingTime, vendra::tqs::TqFile& out) override;

 private:
  IJobBag::ExplodeConflictResolver& host_;
};

class PackageLocationResolverGlue final : public zeblib::PackageLocationResolver {
 public:
  explicit PackageLocationResolverGlue(IJobBag::PackageLocationResolver& host) : host_(host) {}
  bool ResolveLocation(int32_t status, const vendra::tqs::TqString& id, const zeblib::URI& asset,
                       const vendra::tqs::TqPath& proposed, vendra::tqs::TqPath& out) override;

 private:
  IJobBag::PackageLocationResolver& host_;
};

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_JOBBAGRESOLVERGLUE_H_
