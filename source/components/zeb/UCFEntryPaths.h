// Between UCF entry names and files: the one place where a name read from
// a package becomes a path, and a path becomes an entry name.
//
// Names come from archives other people made, so only names that cannot
// leave the folder they are joined to are taken: split on "/", no
// component may be empty (so no leading "/"), ".", or "..", and no "\",
// ":" (drive letters) or NUL may appear. On this platform "\" is an
// ordinary character of file names; it never becomes a folder level, and
// a file whose name holds one is given no entry name.
#ifndef SOURCE_COMPONENTS_ZEB_UCFENTRYPATHS_H_
#define SOURCE_COMPONENTS_ZEB_UCFENTRYPATHS_H_

#include <string>

#include "platform/host/Files.h"

namespace zeb {

// A directory entry's trailing "/" is allowed.
bool IsSafeUCFEntryName(const std::string& name);

// The file a safe entry name names below folder.
FVFile UCFEntryTarget(const FVFile& folder, const std::string& name);

// The entry name of a file below folder, or empty when the file is not
// below it or its name would not be safe.
std::string UCFEntryNameFor(const FVFile& folder, const FVFile& file);

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_UCFENTRYPATHS_H_
