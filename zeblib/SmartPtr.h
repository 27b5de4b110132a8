// SmartPtr<T>: the intrusive pointer in which the library hands out every object.
//
// Building a SmartPtr from a raw pointer adds a reference, as does copying;
// destruction and Reset release one. Since a new object already carries one
// reference (RefCountedObject.h), create objects with MakeSmart<T>(...), which
// adopts that first reference so the count ends at 1, held by the pointer.
// SmartPtr<T>::Adopt does the same for a raw pointer that already owns its
// reference (an object returned by a function documented to hand one over).
#ifndef ZEBLIB_SMARTPTR_H_
#define ZEBLIB_SMARTPTR_H_

#include <cstddef>
#include <type_traits>
#include <utility>

namespace zeblib {

template <class T>
class SmartPtr {
 public:
  SmartPtr() noexcept = default;
  SmartPtr(std::nullptr_t) noexcept {}  // NOLINT: null converts implicitly
  // Adds a reference: the caller keeps its own.
  explicit SmartPtr(T* object) noexcept : object_(object) {
    if (object_) object_->AddRef();
  }
  SmartPtr(const SmartPtr& other) noexcept : SmartPtr(other.object_) {}
  SmartPtr(SmartPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  SmartPtr(const SmartPtr<U>& other) noexcept : SmartPtr(other.Get()) {}  // NOLINT: upcast
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  SmartPtr(SmartPtr<U>&& other) noexcept : object_(other.Detach()) {}  // NOLINT: upcast

  ~SmartPtr() {
    if (object_) object_->Release();
  }

  // Takes over a reference the caller already owns; the count is unchanged.
  static SmartPtr Adopt(T* object) noexcept {
    SmartPtr result;
    result.object_ = object;
    return result;
  }

  // Adds to the new object before releasing the old one, so assigning a
  // pointer to itself (or to another holder of the same object) is safe.
  SmartPtr& operator=(const SmartPtr& other) noexcept {
    Reset(other.object_);
    return *this;
  }
  SmartPtr& operator=(SmartPtr&& other) noexcept {
    SmartPtr moved(std::move(other));
    std::swap(object_, moved.object_);
    return *this;
  }

  void Reset(T* object = nullptr) noexcept {
    if (object) object->AddRef();
    T* old = std::exchange(object_, object);
    if (old) old->Release();
  }

  // Gives up the pointer without releasing; the caller now owns that reference.
  [[nodiscard]] T* Detach() noexcept { return std::exchange(object_, nullptr); }

  T* Get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  template <class U>
  bool operator==(const SmartPtr<U>& other) const noexcept {
    return object_ == other.Get();
  }
  bool operator==(std::nullptr_t) const noexcept { return object_ == nullptr; }

 private:
  T* object_ = nullptr;
};

// Constructs a T and returns it holding the object's single reference.
template <class T, class... Args>
SmartPtr<T> MakeSmart(Args&&... args) {
  return SmartPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace zeblib

#endif  // ZEBLIB_SMARTPTR_H_
