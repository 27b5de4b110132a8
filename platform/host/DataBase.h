// Databases of persistent objects, and the references into them.
//
// A UID names one object of one class in one database. The database makes
// the object when a UID is first instantiated, letting each persistent
// implementation read what it wrote earlier; when the last reference goes,
// the object writes its data back and is destroyed. MemoryDataBase keeps
// everything in memory and saves it to bytes, from which Restart rebuilds
// it, so that an object's ReadWrite really runs in both directions.
//
// The same ReadWrite serves the database's other bookkeeping. Undo keeps
// snapshots: between BeginChanges and EndChanges, the first change of each
// object (PreDirty, NewUID, DeleteUID) saves what the object held, and an
// undo puts that back under the same UIDs. The references among objects are
// what their ReadWrite hands to XferReference, and copying objects into
// another database reads their data there with every UID mapped.
#ifndef PLATFORM_HOST_DATABASE_H_
#define PLATFORM_HOST_DATABASE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/Unknown.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class IDataBase {
 public:
  // The root object: the document in a document's database, the session in
  // the session's; always the first UID a database gives.
  UID GetRootUID() const { return 1; }
  // A fresh UID of the class, never given before by this database; 0 when
  // the class is unknown or not persistent, or the numbers have run out.
  virtual UID NewUID(ClassID cls) = 0;
  // The object's interface with one reference, or null when the UID is
  // unknown or deleted or its class lacks iid.
  virtual IQzUnknown* Instantiate(UID uid, InterfaceID iid) = 0;
  // Forgets the UID at once: it cannot be instantiated and is not saved. An
  // object still referenced lives on, outside the database, to its last release.
  virtual HostError DeleteUID(UID uid) = 0;
  virtual bool16 IsValidUID(UID uid) = 0;
  // The class of a valid UID, else 0.
  virtual ClassID GetClass(UID uid) = 0;

 protected:
  ~IDataBase() = default;
};

struct UIDRef {
  UIDRef() = default;
  UIDRef(IDataBase* db, UID uid) : fDataBase(db), fUID(uid) {}

  IDataBase* GetDataBase() const { return fDataBase; }
  UID GetUID() const { return fUID; }
  IQzUnknown* Instantiate(InterfaceID iid) const {
    return fDataBase && fUID != kInvalidUID ? fDataBase->Instantiate(fUID, iid) : nullptr;
  }

  bool operator==(const UIDRef& other) const = default;

 private:
  IDataBase* fDataBase = nullptr;
  UID fUID = kInvalidUID;
};

class UIDList {
 public:
  UIDList() = default;
  explicit UIDList(IDataBase* db) : fDataBase(db) {}

  IDataBase* GetDataBase() const { return fDataBase; }
  size_t Length() const { return fUIDs.size(); }
  bool IsEmpty() const { return fUIDs.empty(); }
  UID operator[](size_t index) const { return fUIDs[index]; }
  UIDRef GetRef(size_t index) const { return UIDRef(fDataBase, fUIDs[index]); }
  void Append(UID uid) { fUIDs.push_back(uid); }
  void Clear() { fUIDs.clear(); }
  // The first index of the UID, or -1 when the list lacks it.
  int32_t Location(UID uid) const {
    for (size_t i = 0; i < fUIDs.size(); ++i) {
      if (fUIDs[i] == uid) return static_cast<int32_t>(i);
    }
    return -1;
  }
  const std::vector<UID>& UIDs() const { return fUIDs; }

  bool operator==(const UIDList& other) const = default;

 private:
  IDataBase* fDataBase = nullptr;
  std::vector<UID> fUIDs;
};

namespace host {

class Boss;

class MemoryDataBase final : public IDataBase {
 public:
  MemoryDataBase() = default;
  // Objects still referenced are detached and live on outside any database.
  ~MemoryDataBase();
  MemoryDataBase(const MemoryDataBase&) = delete;
  MemoryDataBase& operator=(const MemoryDataBase&) = delete;

  UID NewUID(ClassID cls) override;
  IQzUnknown* Instantiate(UID uid, InterfaceID iid) override;
  HostError DeleteUID(UID uid) override;
  bool16 IsValidUID(UID uid) override;
  ClassID GetClass(UID uid) override;

  size_t LiveUIDCount() const { return records_.size(); }
  // Marked by PreDirty since the UID was made or last saved.
  bool IsDirty(UID uid) const;
  // Every valid UID with its class and persistent data; live objects write
  // theirs first.
  std::string Save();
  // Replaces the whole content by saved bytes; false, changing nothing, when
  // the bytes are not a saved database. Live objects are detached.
  bool Restart(const std::string& bytes);

  // ---- Undo ----
  // Opens a level of changes; levels nest, and only the outermost one
  // makes an undo step.
  void BeginChanges();
  // Closes the innermost level. Kept changes join the enclosing level, or
  // become the undo step `name` at the outermost one when there were any,
  // which forgets what could be redone. Changes not kept are rolled back.
  void EndChanges(bool keep, const std::string& name = std::string());
  bool InChanges() const { return !open_.empty(); }
  // False, changing nothing, while changes are open or there is no step.
  bool Undo();
  bool Redo();
  size_t UndoCount() const { return undo_.size(); }
  size_t RedoCount() const { return redo_.size(); }
  // The name of the step Undo would take back; empty without one.
  std::string UndoName() const { return undo_.empty() ? std::string() : undo_.back().name; }

  // ---- References and copies ----
  struct Reference {
    UID from = kInvalidUID;
    // The implementation whose data holds the reference.
    ImplementationID implementation = 0;
    UID to = kInvalidUID;
  };
  // Every reference to another object that the persistent data of the
  // database's objects holds, by referring UID. Objects are instantiated
  // for it; one that cannot be made is passed over.
  std::vector<Reference> CollectReferences();
  // Copies the objects of `source` into this database under new UIDs, in
  // the order given. References and owned objects among the copied ones
  // are mapped to the copies; the others become 0. The new UIDs, 0 for an
  // object that could not be copied.
  std::vector<UID> CopyObjects(MemoryDataBase& source, const std::vector<UID>& uids);

  // For the objects of this database.
  void MarkDirty(UID uid);
  void OnLastRelease(Boss* boss);
  void ReadPart(Boss* boss, ImplementationID impl);

 private:
  struct Record {
    ClassID cls = 0;
    bool dirty = false;
    std::map<ImplementationID, std::string> data;
  };

  // Each UID's record before the first change of a level, or none for a
  // UID the level made.
  using Snapshot = std::map<UID, std::optional<Record>>;
  struct Step {
    std::string name;
    Snapshot before;
    Snapshot after;
  };

  void WriteParts(Boss* boss);
  void WritePartsInto(Boss* boss, Record& record);
  void DetachAll();
  // The record of the UID with a live object's data as it is now.
  std::optional<Record> CurrentRecord(UID uid);
  // Saves the UID's record for the open level before its first change there.
  void NoteChange(UID uid);
  // Puts the snapshot back and answers what it replaced.
  Snapshot Restore(const Snapshot& snapshot);
  void ForgetHistory();

  std::map<UID, Record> records_;
  std::map<UID, Boss*> live_;
  UID next_ = 1;
  std::vector<Snapshot> open_;
  std::vector<Step> undo_;
  std::vector<Step> redo_;
  bool restoring_ = false;
};

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_DATABASE_H_
