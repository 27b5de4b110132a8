#include "pkg/BasePkgEntry.h"

#include <utility>

#include "pkg/BasePackage.h"
#include "pkg/PackageException.h"

namespace pkg {

BasePkgEntry::BasePkgEntry(BasePackage* package, std::string path, uint32_t type)
    : path_(std::move(path)), type_(type), package_(package) {}

BasePkgEntry::~BasePkgEntry() = default;

void BasePkgEntry::SetCompressionMethod(uint32_t method) {
  if (method != kPkgMethodStored && method != kPkgMethodDeflated) {
    ThrowPackageError(kErrBadArgument);
  }
  method_ = method;
}

IPackage* BasePkgEntry::GetPackage() const { return package_; }

void BasePkgEntry::Release() {
  if (--ref_count_ == 0) delete this;
}

BasePackage* BasePkgEntry::Owner() const {
  if (package_ == nullptr) ThrowPackageError(kErrIllegalState);
  return package_;
}

}  // namespace pkg
