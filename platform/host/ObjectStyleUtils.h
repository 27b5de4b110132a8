// The object style utilities (on the utilities object).
#ifndef PLATFORM_HOST_OBJECTSTYLEUTILS_H_
#define PLATFORM_HOST_OBJECTSTYLEUTILS_H_

#include <cstdint>

#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IObjectStyleUtils : public IQzUnknown {
 public:
  // True for the value of an object style that may not be renamed (the
  // root object style's, IObjectStyleData::GetRenameTestValue).
  virtual bool16 IsFlagged(int32_t value) = 0;

 protected:
  ~IObjectStyleUtils() = default;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_OBJECTSTYLEUTILS_H_
