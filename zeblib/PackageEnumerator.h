// PackageEnumerator: fills a job-bag package's tree of entry names from an
// enumeration of its reader.
//
// Entry names come from packages other people made, so a name that is not a
// safe relative package path (absolute, empty, ".", ".." or invalid
// components) is left out of the tree: no walk over the tree ever sees it.
#ifndef ZEBLIB_PACKAGEENUMERATOR_H_
#define ZEBLIB_PACKAGEENUMERATOR_H_

#include "zeblib/JobBagPackageImpl.h"
#include "zeblib/PackageReader.h"

namespace zeblib {

class PackageEnumerator : public PackageReader::Enumerator {
 public:
  explicit PackageEnumerator(JobBagPackageImpl& package) : package_(package) {}

  // Adds every component of the path below the root, sharing the nodes of
  // names that differ only in case. Always asks for more.
  bool OnEntry(const TqPath& path) override;

 private:
  JobBagPackageImpl& package_;
};

}  // namespace zeblib

#endif  // ZEBLIB_PACKAGEENUMERATOR_H_
