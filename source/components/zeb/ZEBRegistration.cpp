#include "source/components/zeb/ZEBRegistration.h"

#include <array>

ImplementationRegistration& UCFPackageUtilsRegistration();
ImplementationRegistration& UCFStreamReadRegistration();
ImplementationRegistration& UCFStreamWriteRegistration();
ImplementationRegistration& UCFStreamPropertyRegistration();

namespace zeb {

void ReferenceRegistrations() {
  using Accessor = ImplementationRegistration& (*)();
  // One accessor per registered implementation, as each joins the module.
  static constexpr std::array<Accessor, 4> kAccessors{
      &UCFPackageUtilsRegistration, &UCFStreamReadRegistration, &UCFStreamWriteRegistration,
      &UCFStreamPropertyRegistration};
  for (Accessor accessor : kAccessors) static_cast<void>(accessor);
}

}  // namespace zeb
