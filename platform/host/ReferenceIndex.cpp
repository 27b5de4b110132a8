/*
 * Turns the references a database collects into a table sorted by key, which iterators search and
 * then walk in order. Each request for the table replaces the one the index held before.
 */
#include "platform/host/ReferenceIndex.h"

#include <algorithm>

#include "platform/host/Boss.h"
#include "platform/host/DataBase.h"
#include "platform/host/DocumentParts.h"
#include "platform/host/HostParts.h"

ReferenceTable::ReferenceTable(std::vector<ReferenceEntry> entries) : entries_(std::move(entries)) {
  // Seek's binary search needs this order. Entries with equal keys, one referrer holding the
  // reference in several implementations, stay in the order collected.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const ReferenceEntry& a, const ReferenceEntry& b) { return a.key < b.key; });
}

void ReferenceIterator::Seek(uint64_t key) {
  const std::vector<ReferenceEntry>& entries = table_.Entries();
  // With referrers 3 and 9 of UID 7, seeking ReferenceKey(7, 0) lands on the entry of 3. If
  // nothing refers to 7, it lands on the next higher referred UID or at the end.
  at_ = static_cast<size_t>(
      std::lower_bound(entries.begin(), entries.end(), key,
                       [](const ReferenceEntry& entry, uint64_t wanted) { return entry.key < wanted; }) -
      entries.begin());
}

bool ReferenceIterator::Next(ReferenceEntry& out) {
  if (at_ >= table_.Entries().size()) return false;
  out = table_.Entries()[at_++];
  return true;
}

namespace host {
namespace {

class ReferenceIndexImpl final : public CQzUnknown<IReferenceIndex> {
 public:
  explicit ReferenceIndexImpl(IQzUnknown* boss) : CQzUnknown<IReferenceIndex>(boss) {}

  const ReferenceTable& GetReferenceTable() override {
    std::vector<ReferenceEntry> entries;
    // An object in no database gets an empty table.
    if (MemoryDataBase* db = Boss::Of(fBoss)->GetDataBase()) {
      for (const MemoryDataBase::Reference& reference : db->CollectReferences()) {
        entries.push_back({ReferenceKey(reference.to, reference.from), reference.from, reference.implementation});
      }
    }
    table_ = ReferenceTable(std::move(entries));
    return table_;
  }

 private:
  ReferenceTable table_;
};

}  // namespace

void RegisterReferenceIndexParts() { RegisterHostImplementation<ReferenceIndexImpl>(kReferenceIndexImpl); }

}  // namespace host
