// The module's resource file, and access to it.
//
// The global record names the module's own file; the module's entry sets it
// when the module is mapped. A WResourceAccess made on the record counts as
// a use of the file for as long as it lives; setting another file while the
// current one is in use is reported, and done all the same.
#ifndef SOURCE_PUBLIC_LIBS_PUBLICLIB_FILES_WRESOURCEACCESS_H_
#define SOURCE_PUBLIC_LIBS_PUBLICLIB_FILES_WRESOURCEACCESS_H_

#include <cstdint>

#include "platform/host/Files.h"

class WBaseResourceAccess {
 public:
  struct ResourceFileInfo {
    FVFile file;
    int32_t useCount = 0;
    int32_t state = 0;
  };

  static ResourceFileInfo& GetGlobalResourceFileInfo();
  // Resets the use count and state and makes `file` the global resource file.
  static void SetResourceFile(const FVFile& file);
};

class WResourceAccess {
 public:
  explicit WResourceAccess(WBaseResourceAccess::ResourceFileInfo& info);
  ~WResourceAccess();
  WResourceAccess(const WResourceAccess&) = delete;
  WResourceAccess& operator=(const WResourceAccess&) = delete;

  const FVFile& GetResourceFile() const { return info_.file; }

 private:
  WBaseResourceAccess::ResourceFileInfo& info_;
};

#endif  // SOURCE_PUBLIC_LIBS_PUBLICLIB_FILES_WRESOURCEACCESS_H_
