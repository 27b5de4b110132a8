// The plug-in's class resources: which implementation serves each interface
// of each class the plug-in makes or adds to.
//
// In a real installation these travel with the module as resources and the
// host reads them; here the host's loader is handed them. They are compiled
// apart from the module's code and do not name its functions.
#ifndef SOURCE_COMPONENTS_ZEB_RESOURCES_ZEBBOSSDECLARATIONS_H_
#define SOURCE_COMPONENTS_ZEB_RESOURCES_ZEBBOSSDECLARATIONS_H_

#include <vector>

#include "platform/host/ObjectModel.h"

namespace zeb {

std::vector<host::ClassDeclaration> BossDeclarations();

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_RESOURCES_ZEBBOSSDECLARATIONS_H_
