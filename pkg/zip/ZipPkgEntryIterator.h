// The entry iterator of a ZIP package (see IPkgEntryIterator.h).
//
// It walks a snapshot of the current directory's records, then a snapshot of
// the pending list, so removing entries while iterating cannot invalidate
// it. Pending entries that have a record in the archive were listed in the
// first pass and are not listed again. A record that a lookup of its own
// name would not find (ZipPackage::IsReachable) is not listed.
#ifndef PKG_ZIP_ZIPPKGENTRYITERATOR_H_
#define PKG_ZIP_ZIPPKGENTRYITERATOR_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pkg/BasePkgEntryIterator.h"
#include "pkg/zip/ZipPackage.h"

namespace pkg::zip {

class ZipPackage::ZipPkgEntryIteratorImpl : public BasePkgEntryIteratorImpl {
 public:
  ZipPkgEntryIteratorImpl(ZipPackage* package, std::shared_ptr<IPkgDirectory> directory,
                          std::string pattern);

  std::shared_ptr<IPkgEntry> GetEntry() override;
  void Next() override;
  bool IsValid() const override;

 private:
  bool Accept(const ZipPkgEntry& entry, bool second_pass);
  void Skip();

  ZipPackage* zip_;
  int phase_ = 0;
  std::vector<std::shared_ptr<ZpCentralDirEntry>> records_;
  size_t record_ = 0;
  std::vector<EntryHandle> pending_;
  size_t node_ = 0;
  std::set<std::string> reported_;
  std::shared_ptr<IPkgEntry> synthesized_;
  EntryHandle current_;
};

}  // namespace pkg::zip

#endif  // PKG_ZIP_ZIPPKGENTRYITERATOR_H_
