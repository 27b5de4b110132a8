// The host's object: one reference count over the parts of one class.
//
// Internal to the host; modules reach objects only through interfaces.
// Parts are destroyed in the reverse order of their creation when the last
// reference goes. A boss in a database first hands itself to the database,
// which writes its persistent parts back, unless its UID was deleted.
#ifndef PLATFORM_HOST_BOSS_H_
#define PLATFORM_HOST_BOSS_H_

#include <cstdint>
#include <vector>

#include "platform/host/ImplementationRegistry.h"
#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

namespace host {

class MemoryDataBase;

class Boss final : public IQzUnknown {
 public:
  struct Part {
    ImplementationID id = 0;
    PluginID plugin = 0;
    Implementation* impl = nullptr;
    DestroyImplementationProc destroy = nullptr;
    ReadWriteImplementationProc readWrite = nullptr;
  };

  // A boss with one reference, or null when the class is unknown. With
  // `complete`, null also when any declared part cannot be made now.
  static Boss* Make(ClassID cls, bool complete);

  IQzUnknown* QueryInterface(InterfaceID iid) override;
  void AddRef() override { ++count_; }
  void Release() override;

  ClassID GetClassID() const { return cls_; }
  bool IsPersistent() const { return persistent_; }
  MemoryDataBase* GetDataBase() const { return db_; }
  UID GetUID() const { return uid_; }
  void Attach(MemoryDataBase* db, UID uid) { db_ = db, uid_ = uid; }
  void Detach() { Attach(nullptr, kInvalidUID); }
  const std::vector<Part>& Parts() const { return parts_; }

  // The boss behind any interface of it, without a reference; null for null.
  static Boss* Of(IQzUnknown* obj);

 private:
  Boss(ClassID cls, bool persistent);
  ~Boss();

  // Makes the part for iid if it is declared, registered and not made yet.
  Part* PartFor(InterfaceID iid, bool* failed);
  Part* MakePart(ImplementationID id, bool* failed);

  ClassID cls_;
  bool persistent_;
  uint32_t count_ = 1;
  bool dying_ = false;
  MemoryDataBase* db_ = nullptr;
  UID uid_ = kInvalidUID;
  std::vector<Part> parts_;
};

// The registry's and the class table's own operations, for the session.
bool AddImplementation(const RegisteredImplementation& record);
// Forgets every class and record; for the end of a session.
void ResetObjectModel();

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_BOSS_H_
