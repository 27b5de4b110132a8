// The factories of the UCF form. That form is not part of the library yet:
// until its own sources define these, every UCF package is refused.
#include "zeblib/PackageFactories.h"

namespace zeblib {

PackageReader* CreateUcfPackageReader() { return nullptr; }
PackageWriter* CreateUcfPackageWriter() { return nullptr; }

}  // namespace zeblib
