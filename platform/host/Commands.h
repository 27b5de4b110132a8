// Commands: objects that change a document when the command processor runs
// them, the data that tells a command what to act on, command sequences and
// undo.
//
// CmdUtils::CreateCommand makes a command of a class; ProcessCommand sets
// up its target, runs it and answers its error code. Every change a command
// makes to its target database is one undo step of that database, or part
// of the step of the command sequence open on it; a command that ends with
// an error has its changes rolled back. Undo works on snapshots of the
// objects' persistent data (MemoryDataBase), so the processor keeps a
// step's name, not the command: once processed, a command is its caller's
// to release. Changes made outside commands and sequences cannot be undone.
//
// The host's delete commands for paragraph, character and object styles
// take the style from their UID data and remove it from its container and
// from the document, clearing every reference to it. Tests can make
// creating or processing fail.
//
// A command sequence gathers what is done while it is open into one step
// named for the user. Begun on a database, it makes that database's changes
// one undo step, which ending keeps and aborting rolls back; begun on none,
// it only names the step and cannot be taken back.
#ifndef PLATFORM_HOST_COMMANDS_H_
#define PLATFORM_HOST_COMMANDS_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/DataBase.h"
#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

class ICommand : public IQzUnknown {
 public:
  // The objects the command acts among (for the delete commands: the workspace).
  virtual void SetItemList(const UIDList& items) = 0;
  virtual const UIDList& GetItemList() = 0;
  virtual bool16 CanJoin(ICommand* other) = 0;
  // Host slots that the stand-in's processor never calls.
  virtual int32_t Reserved1() = 0;
  // Does the command's work; failures go to SetErrorCode.
  virtual void Execute() = 0;
  virtual void Reserved2() = 0;
  // The name of the command's undo step, owned by the caller; null for none.
  virtual QzString* CreateName() = 0;
  // Chooses the database the command changes, before Execute.
  virtual void SetUpTarget() = 0;
  virtual IDataBase* GetTarget() = 0;
  virtual HostError GetErrorCode() = 0;
  virtual void SetErrorCode(HostError error) = 0;

 protected:
  ~ICommand() = default;
};

// The base of every command: it joins nothing, has no name of its own and
// targets the database of its item list.
class Command : public CQzUnknown<ICommand> {
 public:
  explicit Command(IQzUnknown* boss) : CQzUnknown<ICommand>(boss) {}

  void SetItemList(const UIDList& items) override { fItemList = items; }
  const UIDList& GetItemList() override { return fItemList; }
  bool16 CanJoin(ICommand*) override { return kFalse; }
  int32_t Reserved1() override { return 0; }
  void Reserved2() override {}
  QzString* CreateName() override { return nullptr; }
  void SetUpTarget() override { SetTarget(fItemList.GetDataBase()); }
  IDataBase* GetTarget() override { return fTarget; }
  HostError GetErrorCode() override { return fErrorCode; }
  void SetErrorCode(HostError error) override { fErrorCode = error; }

 protected:
  void SetTarget(IDataBase* db) { fTarget = db; }

  UIDList fItemList;

 private:
  IDataBase* fTarget = nullptr;
  HostError fErrorCode = kSuccess;
};

class IUIDData : public IQzUnknown {
 public:
  virtual void Set(const UIDRef& target) = 0;
  virtual UIDRef GetRef() = 0;

 protected:
  ~IUIDData() = default;
};

// A UIDList that the data object owns; null until one is set.
class IUIDListData : public IQzUnknown {
 public:
  // Takes ownership of `list`, deleting the one held before.
  virtual void Set(UIDList* list) = 0;
  // Borrowed; valid until the next Set or the object's end.
  virtual const UIDList* GetRef() = 0;
  // The list's database; null without a list.
  virtual IDataBase* GetDataBase() = 0;

 protected:
  ~IUIDListData() = default;
};

namespace host {
class MemoryDataBase;
}  // namespace host

// An open command sequence; CmdUtils makes and deletes it.
class CommandSequence {
 public:
  void SetName(const WideString& name) { name_ = name; }
  const WideString& GetName() const { return name_; }

 private:
  friend class CmdUtils;
  explicit CommandSequence(host::MemoryDataBase* db) : db_(db) {}

  host::MemoryDataBase* db_;
  WideString name_;
};

class CmdUtils {
 public:
  // A new command with one reference, or null.
  static ICommand* CreateCommand(ClassID cls);
  // The command's error code; kFailure for null.
  static HostError ProcessCommand(ICommand* command);

  // Open until EndCommandSequence or AbortCommandSequence, which delete it;
  // sequences end innermost first.
  static CommandSequence* BeginCommandSequence(IDataBase* db = nullptr);
  // Keeps the sequence's changes.
  static void EndCommandSequence(CommandSequence* sequence);
  // Rolls the sequence's changes back.
  static void AbortCommandSequence(CommandSequence* sequence);

  // A sequence for the life of a scope; it ends, keeping its changes, unless
  // aborted first.
  class AutoUndoSequencePtr {
   public:
    // Null without a database.
    explicit AutoUndoSequencePtr(IDataBase* db) : sequence_(db ? BeginCommandSequence(db) : nullptr) {}
    ~AutoUndoSequencePtr() {
      if (sequence_) EndCommandSequence(sequence_);
    }
    AutoUndoSequencePtr(const AutoUndoSequencePtr&) = delete;
    AutoUndoSequencePtr& operator=(const AutoUndoSequencePtr&) = delete;

    CommandSequence* operator->() const { return sequence_; }
    explicit operator bool() const { return sequence_ != nullptr; }
    void Abort() {
      if (sequence_) AbortCommandSequence(sequence_);
      sequence_ = nullptr;
    }

   private:
    CommandSequence* sequence_;
  };
};

namespace host {

// Each database's undo history. Both are false, changing nothing, for a
// database that is not the host's, while a sequence is open on it, or
// without a step to take.
class CommandProcessor {
 public:
  static bool Undo(IDataBase* db);
  static bool Redo(IDataBase* db);
  static size_t UndoCount(IDataBase* db);
  static size_t RedoCount(IDataBase* db);
  // The name of the step Undo would take back.
  static std::string UndoName(IDataBase* db);
};

struct CommandControls {
  bool createFails = false;
  // Object style delete commands come without their UID data.
  bool omitUIDData = false;
  // Not 0: ProcessCommand answers it and runs nothing.
  HostError processError = 0;
  int processed = 0;
  // Called with each command about to run, once its target is set up.
  std::function<void(ICommand*)> beforeExecute;
  // Sequences begun and not ended, and the names of those ended, in order.
  int openSequences = 0;
  std::vector<WideString> endedSequences;
};

// Reset at the start of every session.
CommandControls& GetCommandControls();

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_COMMANDS_H_
