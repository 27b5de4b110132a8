/*
 * Gives file systems that do not override these two operations a default that raises
 * kErrNotImplemented.
 */
#include "pkg/IPkgFileSystem.h"

#include "pkg/PackageException.h"

namespace pkg {

std::shared_ptr<IPkgFSFile> IPkgFileSystem::CreateFileBeside(
    const std::shared_ptr<IPkgFSFileName>&) {
  ThrowPackageError(kErrNotImplemented);
}

void IPkgFileSystem::MoveIntoPlace(const std::shared_ptr<IPkgFSFileName>&,
                                   const std::shared_ptr<IPkgFSFileName>&) {
  ThrowPackageError(kErrNotImplemented);
}

}  // namespace pkg
