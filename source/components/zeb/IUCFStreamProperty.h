// IUCFStreamProperty: the Mac OS type and creator and the modification time
// of one UCF package entry, carried between the host and the entry.
//
// It sits on the host stream objects of UCF entries that the UCF package
// service hands out, and reaches the entry through that object's own
// transfer bytes. An entry keeps its metadata twice: in its ZIP records
// (DOS date and time, local time, two-second steps; the "ZPIT" type and
// creator), which the service writes when it makes the entry, and in the
// package's properties document (UTC date and time; type; creator), which
// SetProperties writes. GetEntryProperties reads the first store and
// GetProperties the second.
#ifndef SOURCE_COMPONENTS_ZEB_IUCFSTREAMPROPERTY_H_
#define SOURCE_COMPONENTS_ZEB_IUCFSTREAMPROPERTY_H_

#include <cstdint>

#include "platform/host/Unknown.h"
#include "source/components/zeb/ZEBIDs.h"

class IUCFStreamProperty : public IQzUnknown {
 public:
  enum : InterfaceID { kDefaultIID = IID_IUCFSTREAMPROPERTY };

  struct Properties {
    uint32_t type = 0;     // a four-character code, first character in the high byte; 0 none
    uint32_t creator = 0;  // likewise
    uint64_t time = 0;     // an FVTime's FILETIME; 0 none
  };

  // Each answers 0, or 1 when the entry cannot be reached or a failure was
  // raised; outputs are zeroed first.
  virtual uint32_t SetProperties(const Properties* properties) = 0;
  virtual uint32_t GetEntryProperties(Properties* properties) = 0;
  virtual uint32_t GetProperties(Properties* properties) = 0;

 protected:
  ~IUCFStreamProperty() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IUCFSTREAMPROPERTY_H_
