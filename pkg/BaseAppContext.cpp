#include "pkg/BaseAppContext.h"

#include <cstdlib>
#include <limits>

namespace pkg {

void* BaseAppContext::Alloc(size_t count, size_t size) {
  if (size != 0 && count > std::numeric_limits<size_t>::max() / size) return nullptr;
  return std::malloc(count * size);
}

void BaseAppContext::Free(void* block) { std::free(block); }

void* BaseAppContext::ZlibAlloc(void*, unsigned count, unsigned size) {
  return Alloc(count, size);
}

void BaseAppContext::ZlibFree(void*, void* block) { Free(block); }

}  // namespace pkg
