// AssetReferenceIndex: a job bag's asset texts by their case-folded form, so
// that looking up the asset of each of many package entries (as an explode
// does) costs one hash look-up instead of a scan of every asset.
//
// It keeps, for each folded text, the positions of the assets that carry it
// in ascending order, so Find answers the first match in list order, as a
// scan would. The owner (JobBagImpl) keeps it in step with its list, or
// drops it and builds it anew.
#ifndef ZEBLIB_ASSETREFERENCEINDEX_H_
#define ZEBLIB_ASSETREFERENCEINDEX_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/tqs/TqString.h"

namespace zeblib {

class AssetReferenceIndex {
 public:
  // Positions must be added in ascending order.
  void Add(uint32_t position, const vendra::tqs::TqString& text);
  // The asset at `position` now carries `now` instead of `was`.
  void Replace(uint32_t position, const vendra::tqs::TqString& was, const vendra::tqs::TqString& now);
  // The first position whose text matches without regard to case.
  bool Find(const vendra::tqs::TqString& text, uint32_t* position) const;

 private:
  std::unordered_map<std::u32string, std::vector<uint32_t>> positions_;
};

}  // namespace zeblib

#endif  // ZEBLIB_ASSETREFERENCEINDEX_H_
