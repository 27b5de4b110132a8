#include "source/components/zeb/UCFLock.h"

namespace zeb {

std::recursive_mutex& UCFServiceMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace zeb
