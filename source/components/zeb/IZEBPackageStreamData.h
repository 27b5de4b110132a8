// The entry path of a stream that reads or writes a package entry, kept on
// the stream's object (IID_IZEBPACKAGESTREAMDATA).
#ifndef SOURCE_COMPONENTS_ZEB_IZEBPACKAGESTREAMDATA_H_
#define SOURCE_COMPONENTS_ZEB_IZEBPACKAGESTREAMDATA_H_

#include "platform/host/Files.h"
#include "platform/host/Unknown.h"

class IZEBPackageStreamData : public IQzUnknown {
 public:
  // Both answer 0. The path is set once; a second SetPath is reported and
  // still stored.
  virtual HostError GetPath(FVPath& out) = 0;
  virtual HostError SetPath(const FVPath& path) = 0;

 protected:
  ~IZEBPackageStreamData() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IZEBPACKAGESTREAMDATA_H_
