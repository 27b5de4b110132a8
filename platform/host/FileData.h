// The file an object stands for (IID_IFILEDATA): a job bag's manifest, a
// document's file. Modules put the host's implementation on their own
// classes; it keeps one FVFile, empty until set, and is not saved.
#ifndef PLATFORM_HOST_FILEDATA_H_
#define PLATFORM_HOST_FILEDATA_H_

#include "platform/host/Files.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IFileData : public IQzUnknown {
 public:
  virtual void SetFile(const FVFile& file) = 0;
  virtual FVFile GetFile() = 0;

 protected:
  ~IFileData() = default;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_FILEDATA_H_
