/*
 * Names the registration accessor of each implementation class in one table, so that the source
 * files defining them are kept in the module. The accessors come from ZEB_REGISTER_IMPLEMENTATION,
 * and the registering itself happens while static objects are initialised. The function here
 * therefore only refers to them and calls none. A new class needs the macro in its own source
 * file, a declaration here and an entry in the table.
 */
#include "source/components/zeb/ZEBRegistration.h"

#include <array>

// ---- UCF package service ----
ImplementationRegistration& UCFPackageUtilsRegistration();
// These are plain declarations at global scope, where the macro defines the accessors. One
// declared inside a namespace would name a different function, and its table entry would find no
// definition when the module is linked.
ImplementationRegistration& UCFStreamReadRegistration();
ImplementationRegistration& UCFStreamWriteRegistration();
ImplementationRegistration& UCFStreamPropertyRegistration();

// Resource exchange.
ImplementationRegistration& ZEBUtilsRegistration();
// These five belong to the five rows of kResourceKinds. A further kind needs a row there as well
// as its accessor here.
ImplementationRegistration& ZEBCharacterStylesResTypeRegistration();
ImplementationRegistration& ZEBParagraphStylesResTypeRegistration();
ImplementationRegistration& ZEBObjectStylesResTypeRegistration();
ImplementationRegistration& ZEBStrokeStylesResTypeRegistration();
ImplementationRegistration& ZEBSwatchesResTypeRegistration();
ImplementationRegistration& ZEBExportPolicyRegistration();
ImplementationRegistration& ZEBExportPolicyDataRegistration();
ImplementationRegistration& ZEBResourceImportPolicyRegistration();
ImplementationRegistration& ZEBResTargetImportPolicyRegistration();
ImplementationRegistration& ZEBAutoRenameResourceImportPolicyRegistration();
ImplementationRegistration& ZEBImportResultsDataRegistration();
ImplementationRegistration& ZEBImportPolicyHelperRegistration();

// Package access, streams and the package utilities.
ImplementationRegistration& ZEBImportStreamRegistration();
ImplementationRegistration& ZEBExportStreamRegistration();
ImplementationRegistration& ZEBPackageStreamDataRegistration();
ImplementationRegistration& ZEBPackageUtilsRegistration();

// Linked resources.
ImplementationRegistration& ZEBLinkObjectDataRegistration();
ImplementationRegistration& ZEBLinkObjectRegistration();
ImplementationRegistration& ZEBLinkUtilsRegistration();
// The macro builds an accessor's name by joining the class name and Registration, so the name here
// must follow the class exactly, whatever its prefix.
ImplementationRegistration& ReplaceZEBLinkObjectCmdRegistration();

// Job bags, their manager, preferences and script object.
ImplementationRegistration& JobBagRegistration();
ImplementationRegistration& JobBagManagerRegistration();
ImplementationRegistration& JobBagPrefsRegistration();
ImplementationRegistration& JobBagScriptObjectRegistration();
ImplementationRegistration& ZEBJobBagCacheManagerRegistration();

// Scripting.
ImplementationRegistration& ZEBScriptProviderRegistration();
ImplementationRegistration& ZEBScriptUtilsRegistration();

namespace zeb {

// Called when the module is attached. The order of the table has no effect on the order of
// registration, which follows the initialisation of static objects in the separate source files.
// The array takes its length from its entries, so there is no count to keep in step.
void ReferenceRegistrations() {
  using Accessor = ImplementationRegistration& (*)();
  // One accessor per registered implementation, as each joins the module.
  static constexpr std::array kAccessors{
      Accessor{&UCFPackageUtilsRegistration},
      Accessor{&UCFStreamReadRegistration},
      Accessor{&UCFStreamWriteRegistration},
      Accessor{&UCFStreamPropertyRegistration},
      // Resource exchange.
      Accessor{&ZEBUtilsRegistration},
      Accessor{&ZEBCharacterStylesResTypeRegistration},
      Accessor{&ZEBParagraphStylesResTypeRegistration},
      Accessor{&ZEBObjectStylesResTypeRegistration},
      Accessor{&ZEBStrokeStylesResTypeRegistration},
      Accessor{&ZEBSwatchesResTypeRegistration},
      Accessor{&ZEBExportPolicyRegistration},
      Accessor{&ZEBExportPolicyDataRegistration},
      Accessor{&ZEBResourceImportPolicyRegistration},
      Accessor{&ZEBResTargetImportPolicyRegistration},
      Accessor{&ZEBAutoRenameResourceImportPolicyRegistration},
      Accessor{&ZEBImportResultsDataRegistration},
      Accessor{&ZEBImportPolicyHelperRegistration},
      // Package access, streams and the package utilities.
      Accessor{&ZEBImportStreamRegistration},
      Accessor{&ZEBExportStreamRegistration},
      Accessor{&ZEBPackageStreamDataRegistration},
      Accessor{&ZEBPackageUtilsRegistration},
      // Linked resources.
      Accessor{&ZEBLinkObjectDataRegistration},
      Accessor{&ZEBLinkObjectRegistration},
      Accessor{&ZEBLinkUtilsRegistration},
      Accessor{&ReplaceZEBLinkObjectCmdRegistration},
      // Job bags, their manager, preferences and script object.
      Accessor{&JobBagRegistration},
      Accessor{&JobBagManagerRegistration},
      Accessor{&JobBagPrefsRegistration},
      Accessor{&JobBagScriptObjectRegistration},
      Accessor{&ZEBJobBagCacheManagerRegistration},
      // Scripting.
      Accessor{&ZEBScriptProviderRegistration},
      Accessor{&ZEBScriptUtilsRegistration},
  };
  // The pointers are read but not called. A call would add nothing, because the accessor's local
  // statics register the record once and later calls return that same record.
  for (Accessor accessor : kAccessors) static_cast<void>(accessor);
}

}  // namespace zeb
