#include "source/components/zeb/ZEBRegistration.h"

// ---- UCF package service ----
ImplementationRegistration& UCFPackageUtilsRegistration();
ImplementationRegistration& UCFStreamReadRegistration();
ImplementationRegistration& UCFStreamWriteRegistration();
ImplementationRegistration& UCFStreamPropertyRegistration();

// ---- Package access, streams and the package utilities ----
ImplementationRegistration& ZEBImportStreamRegistration();
ImplementationRegistration& ZEBExportStreamRegistration();
ImplementationRegistration& ZEBPackageStreamDataRegistration();
ImplementationRegistration& ZEBPackageUtilsRegistration();

// ---- Job bags, their manager, preferences and script object ----
ImplementationRegistration& JobBagRegistration();

namespace zeb {

void ReferenceRegistrations() {
  using Accessor = ImplementationRegistration& (*)();
  // One accessor per registered implementation, as each joins the module.
  static constexpr Accessor kAccessors[] = {
      // UCF package service.
      &UCFPackageUtilsRegistration,
      &UCFStreamReadRegistration,
      &UCFStreamWriteRegistration,
      &UCFStreamPropertyRegistration,
      // Package access, streams and the package utilities.
      &ZEBImportStreamRegistration,
      &ZEBExportStreamRegistration,
      &ZEBPackageStreamDataRegistration,
      &ZEBPackageUtilsRegistration,
      // Job bags, their manager, preferences and script object.
      &JobBagRegistration,
  };
  for (Accessor accessor : kAccessors) static_cast<void>(accessor);
}

}  // namespace zeb
