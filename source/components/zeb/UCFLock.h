// The one process-wide lock of the UCF package service. Every operation of
// the service holds it, and so does every reader or writer of package
// properties, whose parser the process's packages share. It is recursive:
// the service calls itself while holding it.
#ifndef SOURCE_COMPONENTS_ZEB_UCFLOCK_H_
#define SOURCE_COMPONENTS_ZEB_UCFLOCK_H_

#include <mutex>

namespace zeb {

std::recursive_mutex& UCFServiceMutex();

using UCFServiceLock = std::unique_lock<std::recursive_mutex>;

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_UCFLOCK_H_
