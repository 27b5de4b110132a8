// Small data parts the host lends to any class: a boolean (IID_IBOOLDATA,
// false until set) and an integer (IID_IINTDATA, 0 until set).
#ifndef PLATFORM_HOST_HOSTDATA_H_
#define PLATFORM_HOST_HOSTDATA_H_

#include <cstdint>

#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IBoolData : public IQzUnknown {
 public:
  virtual void Set(bool16 value) = 0;
  virtual bool16 Get() = 0;

 protected:
  ~IBoolData() = default;
};

class IIntData : public IQzUnknown {
 public:
  virtual void Set(int32_t value) = 0;
  virtual int32_t Get() = 0;

 protected:
  ~IIntData() = default;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_HOSTDATA_H_
