// The reference index of a database (IID_IREFERENCEINDEX, on the root
// object): which objects' persistent data refer to which objects.
//
// The table is built afresh from the persistent data whenever it is asked
// for (MemoryDataBase::CollectReferences), so it never lags behind a change;
// only references count, not the objects a container lists or owns. Its
// entries are ordered by a 64-bit key, the referred UID in the upper 32 bits
// and the referring UID in the lower. An iterator walks from where it was
// put to the end of the whole table, past the entries of the UID it was put
// at: a caller that wants one UID's entries checks the key.
#ifndef PLATFORM_HOST_REFERENCEINDEX_H_
#define PLATFORM_HOST_REFERENCEINDEX_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/Types.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

struct ReferenceEntry {
  uint64_t key = 0;
  UID referrer = kInvalidUID;
  // The referrer's implementation whose data holds the reference.
  ImplementationID implementation = 0;
};

constexpr uint64_t ReferenceKey(UID referred, UID referrer = kInvalidUID) {
  return static_cast<uint64_t>(referred) << 32 | referrer;
}
constexpr UID ReferredUID(uint64_t key) { return static_cast<UID>(key >> 32); }

class ReferenceTable;

// Borrows its table, which must outlive it.
class ReferenceIterator {
 public:
  explicit ReferenceIterator(const ReferenceTable& table) : table_(table) {}

  // Moves to the first entry whose key is `key` or more.
  void Seek(uint64_t key);
  // The entry at the position, and one on; false past the last entry.
  bool Next(ReferenceEntry& out);

 private:
  const ReferenceTable& table_;
  size_t at_ = 0;
};

class ReferenceTable {
 public:
  ReferenceTable() = default;
  explicit ReferenceTable(std::vector<ReferenceEntry> entries);

  // The two operands select what the host's own callers walk; the stand-in's
  // iterator does not depend on them. The iterator starts at the first entry.
  std::unique_ptr<ReferenceIterator> NewIterator(int32_t, int32_t) const {
    return std::make_unique<ReferenceIterator>(*this);
  }
  const std::vector<ReferenceEntry>& Entries() const { return entries_; }

 private:
  std::vector<ReferenceEntry> entries_;
};

class IReferenceIndex : public IQzUnknown {
 public:
  // Rebuilds the table and lends it: it stays valid until the next call or
  // until the caller releases the index.
  virtual const ReferenceTable& GetReferenceTable() = 0;

 protected:
  ~IReferenceIndex() = default;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_REFERENCEINDEX_H_
