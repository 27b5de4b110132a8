// Commands: objects that change a document when the command processor runs
// them, and the UID data that tells a command what to act on.
//
// CmdUtils::CreateCommand makes a command of a class; ProcessCommand runs
// it and answers its error code. The host's delete commands for paragraph,
// character and object styles take the style from their UID data and
// remove it from its container and from the document, clearing every
// reference to it. A command sequence gathers what is done while it is open
// into one step named for the user; the stand-in has no undo, so a sequence
// cannot be taken back. Tests can make creating or processing fail.
#ifndef PLATFORM_HOST_COMMANDS_H_
#define PLATFORM_HOST_COMMANDS_H_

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
  virtual HostError Execute() = 0;

 protected:
  ~ICommand() = default;
};

class IUIDData : public IQzUnknown {
 public:
  virtual void Set(const UIDRef& target) = 0;
  virtual UIDRef GetRef() = 0;

 protected:
  ~IUIDData() = default;
};

class CommandSequence {
 public:
  void SetName(const WideString& name) { name_ = name; }
  const WideString& GetName() const { return name_; }

 private:
  WideString name_;
};

class CmdUtils {
 public:
  // Open until EndCommandSequence, which deletes it.
  static CommandSequence* BeginCommandSequence();
  static void EndCommandSequence(CommandSequence* sequence);
  // A new command with one reference, or null.
  static ICommand* CreateCommand(ClassID cls);
  static HostError ProcessCommand(ICommand* command);
};

namespace host {

struct CommandControls {
  bool createFails = false;
  // Object style delete commands come without their UID data.
  bool omitUIDData = false;
  // Not 0: ProcessCommand answers it and runs nothing.
  HostError processError = 0;
  int processed = 0;
  // Sequences begun and not ended, and the names of those ended, in order.
  int openSequences = 0;
  std::vector<WideString> endedSequences;
};

// Reset at the start of every session.
CommandControls& GetCommandControls();

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_COMMANDS_H_
