// RollbackGuard: undoes an in-memory change unless the operation commits it.
//
// An operation applies its change, arms a guard with the undo action, writes
// the change where it belongs (the manifest, the cache file), and only then
// calls Commit. Leaving the scope any other way, by an early return or an
// exception, runs the undo action. An exception thrown by the undo action is
// swallowed, since the guard runs from a destructor.
//
//   entries_.push_back(entry);
//   RollbackGuard guard([&] { entries_.pop_back(); });
//   if (Result r = WriteManifest(); r.Failed()) return r;  // undone
//   guard.Commit();
#ifndef ZEBLIB_ROLLBACKGUARD_H_
#define ZEBLIB_ROLLBACKGUARD_H_

#include <functional>
#include <utility>

namespace zeblib {

class RollbackGuard {
 public:
  // An unarmed guard; Arm gives it its undo action later.
  RollbackGuard() = default;
  explicit RollbackGuard(std::function<void()> undo) : undo_(std::move(undo)) {}
  RollbackGuard(const RollbackGuard&) = delete;
  RollbackGuard& operator=(const RollbackGuard&) = delete;

  ~RollbackGuard() {
    if (committed_ || !undo_) return;
    try {
      undo_();
    } catch (...) {
      // Nothing sensible is left to do: the operation is failing already.
    }
  }

  // Sets (or replaces) the undo action.
  void Arm(std::function<void()> undo) { undo_ = std::move(undo); }
  // The change is written; keep it.
  void Commit() { committed_ = true; }
  bool IsCommitted() const { return committed_; }

 private:
  std::function<void()> undo_;
  bool committed_ = false;
};

}  // namespace zeblib

#endif  // ZEBLIB_ROLLBACKGUARD_H_
