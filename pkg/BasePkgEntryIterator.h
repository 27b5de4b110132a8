// What every entry iterator holds: the package, the directory it lists (none
// for the whole package) and the name pattern (always empty: patterns are
// refused by the package).
#ifndef PKG_BASEPKGENTRYITERATOR_H_
#define PKG_BASEPKGENTRYITERATOR_H_

#include <memory>
#include <string>
#include <utility>

#include "pkg/IPkgEntryIterator.h"

namespace pkg {

class IPackage;
class IPkgDirectory;

class BasePkgEntryIteratorImpl : public IPkgEntryIteratorImpl {
 protected:
  BasePkgEntryIteratorImpl(IPackage* package, std::shared_ptr<IPkgDirectory> directory,
                           std::string pattern)
      : package_(package), directory_(std::move(directory)), pattern_(std::move(pattern)) {}

  IPackage* package_;  // not owned
  std::shared_ptr<IPkgDirectory> directory_;
  std::string pattern_;
};

}  // namespace pkg

#endif  // PKG_BASEPKGENTRYITERATOR_H_
