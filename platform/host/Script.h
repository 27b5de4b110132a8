// Script objects (IID_ISCRIPT): what a script holds of an object of a
// document. Every DOM element's object is one; its identity is the object's
// (GetUIDRef), and its type is the element's.
#ifndef PLATFORM_HOST_SCRIPT_H_
#define PLATFORM_HOST_SCRIPT_H_

#include "platform/host/Types.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IScript : public IQzUnknown {
 public:
  virtual ScriptID GetObjectType() = 0;

 protected:
  ~IScript() = default;
};

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_SCRIPT_H_
