#include "mail/Allocators.h"

#include <cstring>

namespace mail {

SCODE MapiAllocator::Allocate(ULONG size, void** buffer) {
  *buffer = nullptr;
  if (allocate_ == nullptr) return MAPI_E_NOT_ENOUGH_MEMORY;
  const SCODE status = allocate_(size, buffer);
  if (FAILED(status)) *buffer = nullptr;
  return status;
}

void MapiAllocator::Free(void* buffer) {
  if (buffer != nullptr && free_ != nullptr) free_(buffer);
}

SCODE WabAllocator::Allocate(ULONG size, void** buffer) {
  *buffer = nullptr;
  if (wab_ == nullptr) return MAPI_E_NOT_ENOUGH_MEMORY;
  const SCODE status = wab_->AllocateBuffer(size, buffer);
  if (FAILED(status)) *buffer = nullptr;
  return status;
}

void WabAllocator::Free(void* buffer) {
  if (buffer != nullptr && wab_ != nullptr) wab_->FreeBuffer(buffer);
}

bool AllocatedBuffer::Allocate(WabOrMapiAllocator* allocator, size_t size) {
  Reset();
  allocator_ = allocator;
  void* buffer = nullptr;
  if (allocator == nullptr || size > 0xFFFFFFFFu || FAILED(allocator->Allocate(static_cast<ULONG>(size), &buffer)) ||
      buffer == nullptr) {
    return false;
  }
  std::memset(buffer, 0, size);
  buffer_ = buffer;
  return true;
}

void AllocatedBuffer::Reset() {
  void* buffer = std::exchange(buffer_, nullptr);
  if (buffer != nullptr && allocator_ != nullptr) allocator_->Free(buffer);
}

void FreeAddressList(WabOrMapiAllocator* allocator, LPADRLIST list) {
  if (list == nullptr || allocator == nullptr) return;
  for (ULONG i = 0; i < list->cEntries; ++i) allocator->Free(list->aEntries[i].rgPropVals);
  allocator->Free(list);
}

void FreeRows(WabOrMapiAllocator* allocator, LPSRowSet rows) {
  if (rows == nullptr || allocator == nullptr) return;
  for (ULONG i = 0; i < rows->cRows; ++i) allocator->Free(rows->aRow[i].lpProps);
  allocator->Free(rows);
}

}  // namespace mail
