// The "manifest.xml" that the UCF service writes into packages it created
// with entry tracking: every tracked name, in order, as one <entry> line.
//
// Names are escaped so that an XML reader gives them back unchanged (TAB,
// LF and CR as character references, which readers would otherwise turn
// into spaces); a name with any other control character cannot be written
// in XML 1.0 and is left out.
#ifndef SOURCE_COMPONENTS_ZEB_UCFMANIFEST_H_
#define SOURCE_COMPONENTS_ZEB_UCFMANIFEST_H_

#include <string>
#include <vector>

#include "platform/host/WideString.h"

namespace zeb {

inline constexpr char kUCFManifestEntry[] = "manifest.xml";

std::string UCFManifestText(const std::vector<WideString>& names);

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_UCFMANIFEST_H_
