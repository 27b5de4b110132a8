/*
 * Forwards a file entry's properties to the property manager of its package, keyed by the entry's
 * name.
 */
#include "pkg/BasePkgFile.h"

#include "pkg/BasePackage.h"
#include "pkg/PackageException.h"

namespace pkg {

namespace {

// A null package also gives null from the cast, so an entry without one raises kErrIllegalState.
BasePackage* OwnerOf(const IPkgEntry& entry) {
  auto* package = dynamic_cast<BasePackage*>(entry.GetPackage());
  if (package == nullptr) ThrowPackageError(kErrIllegalState);
  return package;
}

}  // namespace

std::string BasePkgFile::GetProperty(uint32_t key) const {
  return OwnerOf(*this)->GetPropertyMgr().GetXmlProperty(GetName(), key);
}

void BasePkgFile::SetProperty(uint32_t key, const std::string& value) {
  OwnerOf(*this)->GetPropertyMgr().SetXmlProperty(GetName(), key, value, false);
}

}  // namespace pkg
