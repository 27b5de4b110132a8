// The file type registry: the extensions the host knows for each file type.
//
// File type 311 is a resource file (current extension "fvrf", also "fvrs"),
// 312 a job bag ("fvjb"). Extensions are given without their dot and
// compare without regard to the case of ASCII letters.
#ifndef PLATFORM_HOST_FILETYPES_H_
#define PLATFORM_HOST_FILETYPES_H_

#include <cstdint>
#include <vector>

#include "platform/host/Files.h"
#include "platform/host/WideString.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class FileTypeRegistry {
 public:
  // Empty for an unknown file type.
  static WideString GetCurrentFileExtension(uint32_t fileType);
  // Every extension of the type; `includeCurrent` adds the current one.
  static std::vector<WideString> GetAllFileExtension(uint32_t fileType, bool16 includeCurrent);
  // The file type whose extension the file's name ends in; 0 for none.
  static uint32_t GetFileTypeInfoIDForFile(const FVFile& file);
};

namespace host {

// Registers one more extension for a file type, until the session ends.
void AddFileExtension(uint32_t fileType, const WideString& extension);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_FILETYPES_H_
