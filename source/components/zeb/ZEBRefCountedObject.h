// The plug-in's own reference-counted objects: package access, stream
// providers' packages, open actions and packagers handed to host callers.
//
// They count like the library's objects (a new object holds one reference,
// the last Release deletes it, the count is plain) and are held the same
// way, so the plug-in reuses the library's base and pointer rather than
// keeping a second pair. ZEBSmartPtr adds a reference when built from a raw
// pointer; ZEBSmartPtr<T>::Adopt takes over one the caller already owns.
#ifndef SOURCE_COMPONENTS_ZEB_ZEBREFCOUNTEDOBJECT_H_
#define SOURCE_COMPONENTS_ZEB_ZEBREFCOUNTEDOBJECT_H_

#include "zeblib/RefCountedObject.h"
#include "zeblib/SmartPtr.h"

class ZEBRefCountedObject : public zeblib::RefCountedObject {
 protected:
  ZEBRefCountedObject() = default;
};

template <class T>
using ZEBSmartPtr = zeblib::SmartPtr<T>;

#endif  // SOURCE_COMPONENTS_ZEB_ZEBREFCOUNTEDOBJECT_H_
