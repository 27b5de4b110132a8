// The callbacks through which a caller steers exploding a job bag into a
// folder: where each entry goes, and what happens when its target exists.
//
// Both are owned by the caller and borrowed for one call; a null resolver
// means the default answer is always taken.
#ifndef ZEBLIB_EXPLODERESOLVERS_H_
#define ZEBLIB_EXPLODERESOLVERS_H_

#include <cstdint>

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqPath.h"
#include "platform/tqs/TqString.h"

namespace zeblib {

// Answers of ExplodeLocationResolver::ResolveLocation; any other value keeps.
inline constexpr int32_t kExplodeLocationKeep = 0;  // write to the proposed target
inline constexpr int32_t kExplodeLocationUse = 1;   // write to `out`, and re-point the asset
inline constexpr int32_t kExplodeLocationSkip = 2;  // do not write the entry

class ExplodeLocationResolver {
 public:
  virtual ~ExplodeLocationResolver() = default;
  // `id` is empty when the entry is no asset of the job bag; `entry` is
  // relative to the package root; `out` is empty on entry.
  virtual int32_t ResolveLocation(const vendra::tqs::TqString& id, const vendra::tqs::TqPath& entry,
                                  const vendra::tqs::TqFile& proposed, vendra::tqs::TqFile& out) = 0;
};

// Answers of ExplodeConflictResolver::ResolveConflict; any other value skips.
inline constexpr int32_t kConflictOverwrite = 0;
inline constexpr int32_t kConflictSkip = 1;
inline constexpr int32_t kConflictStop = 2;     // the explode returns kResultCancelled
inline constexpr int32_t kConflictUseFile = 3;  // write to `out` instead

class ExplodeConflictResolver {
 public:
  virtual ~ExplodeConflictResolver() = default;
  // Asked only when the target exists. Times are FILETIMEs (0 unknown).
  virtual int32_t ResolveConflict(const vendra::tqs::TqString& id, const vendra::tqs::TqPath& entry, uint64_t entryTime,
                                  const vendra::tqs::TqFile& existing, uint64_t existingTime,
                                  vendra::tqs::TqFile& out) = 0;
};

}  // namespace zeblib

#endif  // ZEBLIB_EXPLODERESOLVERS_H_
