/*
 * Keeps the one global resource file record and counts its users: each WResourceAccess raises the
 * record's count when made and lowers it when destroyed.
 */
#include "source/public/libs/publiclib/files/WResourceAccess.h"

#include "platform/host/Assert.h"

namespace {

constexpr char kSource[] = "source/public/libs/publiclib/files/WResourceAccess";
constexpr int kInUseLine = 53;

}  // namespace

WBaseResourceAccess::ResourceFileInfo& WBaseResourceAccess::GetGlobalResourceFileInfo() {
  static ResourceFileInfo info;
  return info;
}

void WBaseResourceAccess::SetResourceFile(const FVFile& file) {
  ResourceFileInfo& info = GetGlobalResourceFileInfo();
  if (info.useCount > 0) {
    ASSERT_FUNC("SetResourceFile: Cannot set a  global resource file; The current one is in use/open",
                kSource, kInUseLine);
  }
  info.useCount = 0;
  info.state = 0;
  info.file = file;
}

WResourceAccess::WResourceAccess(WBaseResourceAccess::ResourceFileInfo& info) : info_(info) {
  ++info_.useCount;
}

WResourceAccess::~WResourceAccess() {
  // SetResourceFile zeroes the count even while accesses are alive, so their later destruction
  // must not take it below zero.
  if (info_.useCount > 0) --info_.useCount;
}
