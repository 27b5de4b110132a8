// Allocators for the buffers that the mail library or the address book hand
// out or take back, and owners that give every such buffer back on every path.
//
// An address list or a row set is freed entry by entry (each entry's
// property array is a buffer of its own) and then as a whole, through the
// allocator of the library that made it.
#ifndef MAIL_ALLOCATORS_H_
#define MAIL_ALLOCATORS_H_

#include <utility>

#include "platform/win/AddressBook.h"
#include "platform/win/Mapi.h"

namespace mail {

class WabOrMapiAllocator {
 public:
  virtual ~WabOrMapiAllocator() = default;
  // Negative on failure, with *buffer null.
  virtual SCODE Allocate(ULONG size, void** buffer) = 0;
  virtual void Free(void* buffer) = 0;
};

class MapiAllocator final : public WabOrMapiAllocator {
 public:
  MapiAllocator(LPMAPIALLOCATEBUFFER allocate, LPMAPIFREEBUFFER free) : allocate_(allocate), free_(free) {}
  SCODE Allocate(ULONG size, void** buffer) override;
  void Free(void* buffer) override;

 private:
  LPMAPIALLOCATEBUFFER allocate_;
  LPMAPIFREEBUFFER free_;
};

// Forwards to the address book's library object, which it does not own.
class WabAllocator final : public WabOrMapiAllocator {
 public:
  explicit WabAllocator(IWABObject* wab) : wab_(wab) {}
  SCODE Allocate(ULONG size, void** buffer) override;
  void Free(void* buffer) override;

 private:
  IWABObject* wab_;
};

// One buffer of an allocator, zeroed when made, freed when the owner goes.
class AllocatedBuffer {
 public:
  AllocatedBuffer() = default;
  AllocatedBuffer(WabOrMapiAllocator* allocator, void* buffer) : allocator_(allocator), buffer_(buffer) {}
  AllocatedBuffer(const AllocatedBuffer&) = delete;
  AllocatedBuffer& operator=(const AllocatedBuffer&) = delete;
  AllocatedBuffer(AllocatedBuffer&& other) noexcept
      : allocator_(other.allocator_), buffer_(std::exchange(other.buffer_, nullptr)) {}
  AllocatedBuffer& operator=(AllocatedBuffer&& other) noexcept {
    if (this != &other) {
      Reset();
      allocator_ = other.allocator_;
      buffer_ = std::exchange(other.buffer_, nullptr);
    }
    return *this;
  }
  ~AllocatedBuffer() { Reset(); }

  // False, leaving the owner empty, when the allocator fails.
  bool Allocate(WabOrMapiAllocator* allocator, size_t size);
  template <class T>
  T* get() const {
    return static_cast<T*>(buffer_);
  }
  void* Release() { return std::exchange(buffer_, nullptr); }
  void Reset();

 private:
  WabOrMapiAllocator* allocator_ = nullptr;
  void* buffer_ = nullptr;
};

// Frees each entry's property array, then the list itself.
void FreeAddressList(WabOrMapiAllocator* allocator, LPADRLIST list);
void FreeRows(WabOrMapiAllocator* allocator, LPSRowSet rows);

// An address list or a row set, freed entry by entry when the owner goes.
template <class List>
class OwnedList {
 public:
  explicit OwnedList(WabOrMapiAllocator* allocator, List* list = nullptr) : allocator_(allocator), list_(list) {}
  OwnedList(const OwnedList&) = delete;
  OwnedList& operator=(const OwnedList&) = delete;
  ~OwnedList() { Reset(); }

  List* get() const { return list_; }
  List* operator->() const { return list_; }
  List** out() {
    Reset();
    return &list_;
  }
  void Reset(List* list = nullptr) {
    if (list_ != nullptr) Free(list_);
    list_ = list;
  }
  // Gives the list up to the caller.
  List* Detach() { return std::exchange(list_, nullptr); }

 private:
  void Free(ADRLIST* list) { FreeAddressList(allocator_, list); }
  void Free(SRowSet* rows) { FreeRows(allocator_, rows); }

  WabOrMapiAllocator* allocator_;
  List* list_;
};

// One reference to a library object, released when the owner goes.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(T* adopted) : ptr_(adopted) {}
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { Reset(); }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  T** out() {
    Reset();
    return &ptr_;
  }
  void Reset(T* adopted = nullptr) {
    T* old = std::exchange(ptr_, adopted);
    if (old != nullptr) old->Release();
  }
  // Gives the reference up to the caller.
  T* Detach() { return std::exchange(ptr_, nullptr); }

 private:
  T* ptr_ = nullptr;
};

}  // namespace mail

#endif  // MAIL_ALLOCATORS_H_
