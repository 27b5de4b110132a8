// Interfaces, implementations and the references that hold them.
//
// A boss is one host object: one reference count shared by all its
// implementations, each reached through the interfaces its class declares.
// Every interface starts with IQzUnknown. An implementation serving
// interface I derives from CQzUnknown<I>, whose only state is the boss that
// owns it and to which it forwards the three IQzUnknown operations. The
// boss creates and destroys implementations through the functions their
// module registered (ImplementationRegistry.h).
#ifndef PLATFORM_HOST_UNKNOWN_H_
#define PLATFORM_HOST_UNKNOWN_H_

#include <utility>

#include "platform/host/Types.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IDataBase;
struct UIDRef;

class IQzUnknown {
 public:
  // The interface with one reference added, or null when the boss lacks it.
  virtual IQzUnknown* QueryInterface(InterfaceID iid) = 0;
  virtual void AddRef() = 0;
  virtual void Release() = 0;

 protected:
  ~IQzUnknown() = default;
};

namespace host {

// What a boss holds of each implementation: the way to its interfaces. A
// registered create function returns one of these.
class Implementation {
 public:
  // The interface this implementation presents for iid; an implementation
  // that serves two interfaces answers each with its own base.
  virtual IQzUnknown* InterfaceFor(InterfaceID iid) = 0;

 protected:
  ~Implementation() = default;
};

}  // namespace host

// Tells the database of obj's boss that obj's persistent data is about to
// change; nothing for an object outside a database.
void PreDirty(IQzUnknown* obj);

template <class I>
class CQzUnknown : public I, public host::Implementation {
 public:
  explicit CQzUnknown(IQzUnknown* boss) : fBoss(boss) {}
  virtual ~CQzUnknown() = default;

  IQzUnknown* QueryInterface(InterfaceID iid) override { return fBoss->QueryInterface(iid); }
  void AddRef() override { fBoss->AddRef(); }
  void Release() override { fBoss->Release(); }

  IQzUnknown* InterfaceFor(InterfaceID) override { return static_cast<I*>(this); }

  void PreDirty() { ::PreDirty(fBoss); }

 protected:
  IQzUnknown* fBoss;
};

namespace host {

// Holds one reference to an interface and releases it at the end of scope.
template <class T>
class QPtr {
 public:
  QPtr() = default;
  // Takes over a reference the caller already owns (a query's result).
  explicit QPtr(T* adopted) : ptr_(adopted) {}
  // Queries obj for iid; null when obj is null or lacks it.
  QPtr(IQzUnknown* obj, InterfaceID iid)
      : ptr_(obj ? static_cast<T*>(obj->QueryInterface(iid)) : nullptr) {}
  QPtr(const QPtr&) = delete;
  QPtr& operator=(const QPtr&) = delete;
  QPtr(QPtr&& other) noexcept : ptr_(other.forget()) {}
  QPtr& operator=(QPtr&& other) noexcept {
    reset(other.forget());
    return *this;
  }
  ~QPtr() { reset(); }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

  void reset(T* adopted = nullptr) {
    T* old = std::exchange(ptr_, adopted);
    if (old) old->Release();
  }
  // Gives the reference up to the caller.
  T* forget() { return std::exchange(ptr_, nullptr); }

 private:
  T* ptr_ = nullptr;
};

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_UNKNOWN_H_
