/*
 * Stores a stream's entry path and copies it out on request; SetPath expects an empty path, so it
 * is meant for one call per object.
 */
#include "source/components/zeb/ZEBPackageStreamData.h"

#include "source/components/zeb/ZEBAssert.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"

HostError ZEBPackageStreamData::GetPath(FVPath& out) {
  out = fPath;
  return kSuccess;
}

HostError ZEBPackageStreamData::SetPath(const FVPath& path) {
  ZEB_ASSERT(fPath.IsEmpty(), "fPath.IsEmpty()");
  fPath = path;
  return kSuccess;
}

ZEB_REGISTER_IMPLEMENTATION(ZEBPackageStreamData, kZEBPackageStreamDataImpl);
