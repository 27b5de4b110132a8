// PackageEnumerator: fills a job-bag package's tree of entry names from an
// enumeration of its reader.
//
// Entry names come from packages other people made, so a name that is not a
// safe relative package path (absolute, empty, ".", ".." or invalid
// components) is left out of the tree: no walk over the tree ever sees it.
// So is a name nested deeper than kMaxEntryDepth folders: no file system a
// job bag lives on holds such a path, and every walk over the tree (explode
// checks each level on the disk) grows with the square of the depth or worse.
#ifndef ZEBLIB_PACKAGEENUMERATOR_H_
#define ZEBLIB_PACKAGEENUMERATOR_H_

#include "zeblib/JobBagPackageImpl.h"
#include "zeblib/PackageReader.h"

namespace zeblib {

class PackageEnumerator : public PackageReader::Enumerator {
 public:
  // A path of 260 characters, the most the job bag's first platform takes,
  // has at most 130 components.
  static constexpr size_t kMaxEntryDepth = 128;

  explicit PackageEnumerator(JobBagPackageImpl& package) : package_(package) {}

  // Adds every component of the path below the root, sharing the nodes of
  // names that differ only in case, and keeps the path on its last node
  // unless an earlier entry ended there. The first path that met a node
  // spelled otherwise becomes the package's name clash; one left out, or one
  // that ends where an earlier entry did, marks the package as leaving
  // entries out. Always asks for more.
  bool OnEntry(const vendra::tqs::TqPath& path) override;
  void OnLeftOut(const vendra::tqs::TqPath& path) override;

 private:
  JobBagPackageImpl& package_;
};

}  // namespace zeblib

#endif  // ZEBLIB_PACKAGEENUMERATOR_H_
