#include "source/components/zeb/ZEBRegistration.h"

#include <array>

namespace zeb {

void ReferenceRegistrations() {
  using Accessor = ImplementationRegistration& (*)();
  // One accessor per registered implementation, as each joins the module.
  static constexpr std::array<Accessor, 0> kAccessors{};
  for (Accessor accessor : kAccessors) static_cast<void>(accessor);
}

}  // namespace zeb
