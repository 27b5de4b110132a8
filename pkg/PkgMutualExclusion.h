// The library's locks and the lazy creation of its singletons.
//
// There are exactly three locks, one for each process-wide singleton: the
// package factory, the file system and the hex-string converter. Each is
// held only while its singleton is made. The only nesting allowed is the
// factory lock around the file-system lock (the factory asks for the file
// system while it is made); the hex-string lock is never held with another.
//
// A singleton, once made, lives until the process ends: it is never
// destroyed at unload, so objects that outlive static destruction (a static
// package handle in another unit, say) never reach a destroyed instance.
#ifndef PKG_PKGMUTUALEXCLUSION_H_
#define PKG_PKGMUTUALEXCLUSION_H_

#include <atomic>
#include <mutex>

namespace pkg {

class PkgMutualExclusion {
 public:
  constexpr PkgMutualExclusion() = default;
  PkgMutualExclusion(const PkgMutualExclusion&) = delete;
  PkgMutualExclusion& operator=(const PkgMutualExclusion&) = delete;
  virtual ~PkgMutualExclusion() = default;

  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }

  // The three instances; constant-initialised, so usable before any
  // dynamic initialisation and until after every singleton user is gone.
  static PkgMutualExclusion& ForFactory();
  static PkgMutualExclusion& ForFileSystem();
  static PkgMutualExclusion& ForHexStrings();

 private:
  std::mutex mutex_;
};

// Holds a PkgMutualExclusion for a scope, so an exception leaves it released.
class PkgLockGuard {
 public:
  explicit PkgLockGuard(PkgMutualExclusion& lock) : lock_(lock) { lock_.Enter(); }
  ~PkgLockGuard() { lock_.Leave(); }
  PkgLockGuard(const PkgLockGuard&) = delete;
  PkgLockGuard& operator=(const PkgLockGuard&) = delete;

 private:
  PkgMutualExclusion& lock_;
};

// Returns *slot, making it with make() under lock on first use. A make()
// that throws leaves the slot unset, so the next request tries again.
template <class T, class Make>
T* PkgLazyInstance(std::atomic<T*>& slot, PkgMutualExclusion& lock, Make make) {
  T* instance = slot.load(std::memory_order_acquire);
  if (instance != nullptr) return instance;
  PkgLockGuard guard(lock);
  instance = slot.load(std::memory_order_relaxed);
  if (instance == nullptr) {
    instance = make();
    slot.store(instance, std::memory_order_release);
  }
  return instance;
}

}  // namespace pkg

#endif  // PKG_PKGMUTUALEXCLUSION_H_
