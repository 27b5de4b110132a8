// RefCountedObject: the intrusive reference count at the root of every library object.
//
// A new object starts with a count of 1, owned by whoever constructed it; each
// Release that brings the count to 0 deletes the object through its virtual
// destructor. The count is a plain int32, not atomic: an object and every
// reference to it belong to one thread at a time. Hold objects in a SmartPtr
// (SmartPtr.h) rather than calling AddRef and Release by hand.
#ifndef ZEBLIB_REFCOUNTEDOBJECT_H_
#define ZEBLIB_REFCOUNTEDOBJECT_H_

#include <cstdint>

namespace zeblib {

class RefCountedObject {
 public:
  virtual ~RefCountedObject() = default;

  void AddRef() const { ++ref_count_; }
  // Deletes the object when the last reference goes.
  void Release() const {
    if (--ref_count_ == 0) delete this;
  }
  int32_t RefCount() const { return ref_count_; }

 protected:
  RefCountedObject() = default;
  // A copy is a new object with an owner of its own; the count is never copied.
  RefCountedObject(const RefCountedObject&) {}
  RefCountedObject& operator=(const RefCountedObject&) { return *this; }

 private:
  mutable int32_t ref_count_ = 1;
};

}  // namespace zeblib

#endif  // ZEBLIB_REFCOUNTEDOBJECT_H_
