#include "platform/host/Commands.h"

#include "platform/host/DocumentParts.h"
#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"

namespace host {
namespace {

// Removes the resource its UID data names; for styles and object styles alike.
class DeleteResourceCmd final : public CQzUnknown<ICommand> {
 public:
  explicit DeleteResourceCmd(IQzUnknown* boss) : CQzUnknown<ICommand>(boss) {}
  void SetItemList(const UIDList& items) override { items_ = items; }
  const UIDList& GetItemList() override { return items_; }
  HostError Execute() override {
    QPtr<IUIDData> data(fBoss, IID_IUIDDATA);
    if (!data) return kFailure;
    const UIDRef target = data->GetRef();
    if (!target.GetDataBase()) return kFailure;
    return RemoveResource(target.GetDataBase(), target.GetUID(), kInvalidUID);
  }

 private:
  UIDList items_;
};

class UIDDataImpl final : public CQzUnknown<IUIDData> {
 public:
  explicit UIDDataImpl(IQzUnknown* boss) : CQzUnknown<IUIDData>(boss) {}
  void Set(const UIDRef& target) override { target_ = target; }
  UIDRef GetRef() override { return target_; }

 private:
  UIDRef target_;
};

}  // namespace

CommandControls& GetCommandControls() {
  static CommandControls controls;
  return controls;
}

void RegisterCommandParts() {
  GetCommandControls() = CommandControls();
  RegisterHostImplementation<DeleteResourceCmd>(kDeleteResourceCmdImpl);
  RegisterHostImplementation<UIDDataImpl>(kUIDDataImpl);
}

}  // namespace host

ICommand* CmdUtils::CreateCommand(ClassID cls) {
  const host::CommandControls& controls = host::GetCommandControls();
  if (controls.createFails) return nullptr;
  if (controls.omitUIDData && cls == kDeleteObjectStyleCmdBoss) cls = kBareDeleteObjectStyleCmdBoss;
  return static_cast<ICommand*>(CreateObject(cls, IID_ICOMMAND));
}

HostError CmdUtils::ProcessCommand(ICommand* command) {
  if (!command) return kFailure;
  host::CommandControls& controls = host::GetCommandControls();
  if (controls.processError != kSuccess) return controls.processError;
  ++controls.processed;
  return command->Execute();
}

CommandSequence* CmdUtils::BeginCommandSequence() {
  ++host::GetCommandControls().openSequences;
  return new CommandSequence();
}

void CmdUtils::EndCommandSequence(CommandSequence* sequence) {
  if (!sequence) return;
  host::CommandControls& controls = host::GetCommandControls();
  --controls.openSequences;
  controls.endedSequences.push_back(sequence->GetName());
  delete sequence;
}
