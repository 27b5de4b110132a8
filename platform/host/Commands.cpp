#include "platform/host/Commands.h"

#include <memory>
#include <string>

#include "platform/host/DocumentParts.h"
#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"

namespace host {
namespace {

// Removes the resource its UID data names; for styles and object styles alike.
class DeleteResourceCmd final : public Command {
 public:
  explicit DeleteResourceCmd(IQzUnknown* boss) : Command(boss) {}
  void SetUpTarget() override {
    QPtr<IUIDData> data(fBoss, IID_IUIDDATA);
    SetTarget(data ? data->GetRef().GetDataBase() : fItemList.GetDataBase());
  }
  void Execute() override {
    QPtr<IUIDData> data(fBoss, IID_IUIDDATA);
    const UIDRef target = data ? data->GetRef() : UIDRef();
    SetErrorCode(target.GetDataBase() ? RemoveResource(target.GetDataBase(), target.GetUID(), kInvalidUID)
                                      : kFailure);
  }
};

class UIDDataImpl final : public CQzUnknown<IUIDData> {
 public:
  explicit UIDDataImpl(IQzUnknown* boss) : CQzUnknown<IUIDData>(boss) {}
  void Set(const UIDRef& target) override { target_ = target; }
  UIDRef GetRef() override { return target_; }

 private:
  UIDRef target_;
};

class UIDListDataImpl final : public CQzUnknown<IUIDListData> {
 public:
  explicit UIDListDataImpl(IQzUnknown* boss) : CQzUnknown<IUIDListData>(boss) {}
  void Set(UIDList* list) override { list_.reset(list); }
  const UIDList* GetRef() override { return list_.get(); }
  IDataBase* GetDataBase() override { return list_ ? list_->GetDataBase() : nullptr; }

 private:
  std::unique_ptr<UIDList> list_;
};

// Only the host's own databases keep an undo history.
MemoryDataBase* HostDataBase(IDataBase* db) { return dynamic_cast<MemoryDataBase*>(db); }

}  // namespace

CommandControls& GetCommandControls() {
  static CommandControls controls;
  return controls;
}

void RegisterCommandParts() {
  GetCommandControls() = CommandControls();
  RegisterHostImplementation<DeleteResourceCmd>(kDeleteResourceCmdImpl);
  RegisterHostImplementation<UIDDataImpl>(kUIDDataImpl);
  RegisterHostImplementation<UIDListDataImpl>(kUIDListDataImpl);
  RegisterHostImplementation<UIDListDataImpl>(kSecondUIDListDataImpl);
}

bool CommandProcessor::Undo(IDataBase* db) {
  MemoryDataBase* host = HostDataBase(db);
  return host && host->Undo();
}

bool CommandProcessor::Redo(IDataBase* db) {
  MemoryDataBase* host = HostDataBase(db);
  return host && host->Redo();
}

size_t CommandProcessor::UndoCount(IDataBase* db) {
  MemoryDataBase* host = HostDataBase(db);
  return host ? host->UndoCount() : 0;
}

size_t CommandProcessor::RedoCount(IDataBase* db) {
  MemoryDataBase* host = HostDataBase(db);
  return host ? host->RedoCount() : 0;
}

std::string CommandProcessor::UndoName(IDataBase* db) {
  MemoryDataBase* host = HostDataBase(db);
  return host ? host->UndoName() : std::string();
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
  command->SetUpTarget();
  if (controls.beforeExecute) controls.beforeExecute(command);
  host::MemoryDataBase* db = host::HostDataBase(command->GetTarget());
  if (db) db->BeginChanges();
  command->Execute();
  const HostError error = command->GetErrorCode();
  if (db) {
    const std::unique_ptr<QzString> name(command->CreateName());
    db->EndChanges(error == kSuccess, name ? name->GetText().ToUTF8() : std::string());
  }
  return error;
}

CommandSequence* CmdUtils::BeginCommandSequence(IDataBase* db) {
  ++host::GetCommandControls().openSequences;
  host::MemoryDataBase* host = host::HostDataBase(db);
  if (host) host->BeginChanges();
  return new CommandSequence(host);
}

void CmdUtils::EndCommandSequence(CommandSequence* sequence) {
  if (!sequence) return;
  host::CommandControls& controls = host::GetCommandControls();
  --controls.openSequences;
  controls.endedSequences.push_back(sequence->GetName());
  if (sequence->db_) sequence->db_->EndChanges(/*keep=*/true, sequence->GetName().ToUTF8());
  delete sequence;
}

void CmdUtils::AbortCommandSequence(CommandSequence* sequence) {
  if (!sequence) return;
  --host::GetCommandControls().openSequences;
  if (sequence->db_) sequence->db_->EndChanges(/*keep=*/false);
  delete sequence;
}
