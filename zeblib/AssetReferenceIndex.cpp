/*
 * Texts are folded to make the hash key, so matching ignores case; each list in the map stays
 * sorted and non-empty, which Find relies on.
 */
#include "zeblib/AssetReferenceIndex.h"

#include <algorithm>

#include "zeblib/PackageUtils.h"

namespace zeblib {

void AssetReferenceIndex::Add(uint32_t position, const vendra::tqs::TqString& text) {
  positions_[FoldNoCase(text)].push_back(position);
}

void AssetReferenceIndex::Replace(uint32_t position, const vendra::tqs::TqString& was,
                                  const vendra::tqs::TqString& now) {
  std::u32string from = FoldNoCase(was);
  std::u32string to = FoldNoCase(now);
  if (from == to) return;
  if (auto found = positions_.find(from); found != positions_.end()) {
    std::vector<uint32_t>& list = found->second;
    list.erase(std::remove(list.begin(), list.end(), position), list.end());
    // Without this, Find would call front() on an empty list.
    if (list.empty()) positions_.erase(found);
  }
  std::vector<uint32_t>& list = positions_[to];
  // Inserting in order keeps the lowest position first: 2 added to [5, 7] gives [2, 5, 7], and
  // Find then answers 2.
  list.insert(std::lower_bound(list.begin(), list.end(), position), position);
}

bool AssetReferenceIndex::Find(const vendra::tqs::TqString& text, uint32_t* position) const {
  auto found = positions_.find(FoldNoCase(text));
  if (found == positions_.end()) return false;
  if (position) *position = found->second.front();
  return true;
}

}  // namespace zeblib
