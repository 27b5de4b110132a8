/*
 * Defines the three process-wide locks and hands out references to them.
 */
#include "pkg/PkgMutualExclusion.h"

namespace pkg {
namespace {

// With constinit, a lock that needed dynamic initialisation would fail to compile.
constinit PkgMutualExclusion gFactoryLock;
constinit PkgMutualExclusion gFileSystemLock;
constinit PkgMutualExclusion gHexStringsLock;

}  // namespace

PkgMutualExclusion& PkgMutualExclusion::ForFactory() { return gFactoryLock; }
PkgMutualExclusion& PkgMutualExclusion::ForFileSystem() { return gFileSystemLock; }
PkgMutualExclusion& PkgMutualExclusion::ForHexStrings() { return gHexStringsLock; }

}  // namespace pkg
