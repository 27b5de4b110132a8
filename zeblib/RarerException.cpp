#include "zeblib/RarerException.h"

namespace zeblib {

// Out of line so that the class has one home for its vtable.
RarerException::~RarerException() = default;

}  // namespace zeblib
