// The factories of the single-file forms. The ZIP and UCF forms are not part
// of the library yet: until their own sources define these, every file
// package is refused, so a file URI is never taken for a folder.
#include "zeblib/PackageFactories.h"

namespace zeblib {

PackageReader* CreateZipPackageReader() { return nullptr; }
PackageWriter* CreateZipPackageWriter() { return nullptr; }
PackageReader* CreateZipPackageReaderForStream(InputStream*) { return nullptr; }
PackageWriter* CreateZipPackageWriterForStream(OutputStream*, const vendra::tqs::TqString&) {
  return nullptr;
}
PackageReader* CreateUcfPackageReader() { return nullptr; }
PackageWriter* CreateUcfPackageWriter() { return nullptr; }

}  // namespace zeblib
