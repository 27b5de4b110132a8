// The exporter and packagers that IZEBPackageUtils hands out: host-typed
// fronts of the library's JobBagExporter and JobBagPackager, each holding
// one reference to the library object it fronts.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBPACKAGERS_H_
#define SOURCE_COMPONENTS_ZEB_ZEBPACKAGERS_H_

#include "source/components/zeb/IZEBPackageUtils.h"

namespace zeb {

// A new, idle exporter; null when none can be made.
ZEBSmartPtr<IZEBPackageUtils::Exporter> CreateExporter();

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_ZEBPACKAGERS_H_
