// Walks the entries of a package: while IsValid(): GetEntry(), ..., Next().
//
// The iterator lists the archive as last committed, then the entries changed
// outside an update; removed entries are skipped. Given a directory, it
// reports the files directly in it and each deeper level once, as the
// directory entry of its first path level. Removing entries while iterating
// is safe. Handed out by IPackage::GetEntryIterator; it holds no reference
// to the package, which must outlive it.
#ifndef PKG_IPKGENTRYITERATOR_H_
#define PKG_IPKGENTRYITERATOR_H_

#include <memory>

namespace pkg {

class IPkgEntry;

class IPkgEntryIteratorImpl {
 public:
  virtual ~IPkgEntryIteratorImpl() = default;
  virtual std::shared_ptr<IPkgEntry> GetEntry() = 0;
  virtual void Next() = 0;
  virtual bool IsValid() const = 0;
};

}  // namespace pkg

#endif  // PKG_IPKGENTRYITERATOR_H_
