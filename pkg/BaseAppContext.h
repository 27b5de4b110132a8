// The library's allocation context: the allocator that zlib's state of the
// entry streams allocates through, so all of the library's memory comes
// from one place.
#ifndef PKG_BASEAPPCONTEXT_H_
#define PKG_BASEAPPCONTEXT_H_

#include <cstddef>

namespace pkg {

class BaseAppContext {
 public:
  // count * size bytes, or null when that overflows or memory is short.
  static void* Alloc(size_t count, size_t size);
  static void Free(void* block);

  // The same, shaped as zlib's allocation hooks.
  static void* ZlibAlloc(void* opaque, unsigned count, unsigned size);
  static void ZlibFree(void* opaque, void* block);
};

}  // namespace pkg

#endif  // PKG_BASEAPPCONTEXT_H_
