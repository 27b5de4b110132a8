// Commands, command sequences and snapshot undo in the stand-in host.
#include "platform/host/Commands.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/Document.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ResourceViews.h"
#include "platform/host/Workspace.h"
#include "tests/source/HostTest.h"

namespace {

using host::CommandProcessor;
using host::Document;
using host::QPtr;

constexpr ClassID kAddColorCmdBoss = 0x7E570301;
constexpr ImplementationID kAddColorCmdImpl = 0x7E572301;

// Adds a colour named by its name data to the target database, then ends
// with the error the test asks for.
HostError gAddColorError = kSuccess;

// Execute makes its change first and reports the error last, so a run told to fail has a real
// change for the processor to take back.
class AddColorCmd final : public Command {
 public:
  explicit AddColorCmd(IQzUnknown* boss) : Command(boss) {}
  void Execute() override {
    QPtr<IDOMElement> root(static_cast<IDOMElement*>(GetTarget()->Instantiate(1, IID_IDOMELEMENT)));
    QPtr<IDOMElement> color(root->CreateChildElement(
        kColorElement, {{kNameAttribute, ScriptData::String(WideString(u"Added"))}}));
    added = color ? GetUID(color.get()) : kInvalidUID;
    SetErrorCode(gAddColorError);
  }
  QzString* CreateName() override { return new QzString(WideString(u"Add Color")); }
  // Static, because AddColor hands out only the error, not the command object. It keeps the UID
  // even after a failed run or an undo, so a test can ask whether that UID still exists; the next
  // run overwrites it.
  static inline UID added = kInvalidUID;
};

class CommandUndoTest : public testsupport::HostDocumentTest {
 protected:
  void SetUp() override {
    HostDocumentTest::SetUp();
    // The error is a global and would otherwise carry over from a test that set it.
    gAddColorError = kSuccess;
    ASSERT_TRUE(Register<AddColorCmd>(kAddColorCmdImpl));
    host::DeclareClass({kAddColorCmdBoss, false, {{IID_ICOMMAND, kAddColorCmdImpl}}});
    doc_ = std::make_unique<Document>();
  }

  HostError AddColor() {
    QPtr<ICommand> command(CmdUtils::CreateCommand(kAddColorCmdBoss));
    UIDList items(db());
    items.Append(doc().Workspace());
    command->SetItemList(items);
    return CmdUtils::ProcessCommand(command.get());
  }
  // The style travels in the command's UID data, not in its item list as in AddColor.
  HostError DeleteStyle(UID style) {
    QPtr<ICommand> command(CmdUtils::CreateCommand(kDeleteParaStyleCmdBoss));
    QPtr<IUIDData> data(command.get(), IID_IUIDDATA);
    data->Set(doc().Ref(style));
    return CmdUtils::ProcessCommand(command.get());
  }
  bool Listed(UID style) {
    QPtr<IStyleGroupManager> group(
        static_cast<IStyleGroupManager*>(doc().Ref(doc().Workspace()).Instantiate(IID_IPARASTYLEGROUP)));
    UIDList listed(db());
    group->GetStyleHierarchy(listed, IID_ISTYLEINFO);
    return listed.Location(style) >= 0;
  }
  // kInvalidUID stands both for a style based on nothing and for a UID that gives no style, so a
  // caller who must tell them apart has to ask IsValidUID as well.
  UID BasedOn(UID style) {
    QPtr<IStyleInfo> info(static_cast<IStyleInfo*>(doc().Ref(style).Instantiate(IID_ISTYLEINFO)));
    return info ? info->GetBasedOn() : kInvalidUID;
  }
};

TEST_F(CommandUndoTest, UndoBringsADeletedStyleBackUnderItsUIDAndRedoDeletesItAgain) {
  const UID body = doc().AddStyle(kParagraphStyleElement, WideString(u"Body"));
  const UID lead = doc().AddStyle(kParagraphStyleElement, WideString(u"Lead"), body);
  EXPECT_EQ(CommandProcessor::UndoCount(db()), 0u) << "changes outside commands are not undone";

  ASSERT_EQ(DeleteStyle(body), kSuccess);
  ASSERT_FALSE(db()->IsValidUID(body));
  // Lead was based on Body; the delete cleared that reference, a second change in the same step,
  // and undo has to restore both.
  ASSERT_EQ(BasedOn(lead), kInvalidUID);
  EXPECT_EQ(CommandProcessor::UndoCount(db()), 1u);

  ASSERT_TRUE(CommandProcessor::Undo(db()));
  EXPECT_TRUE(db()->IsValidUID(body));
  EXPECT_EQ(doc().Self(body), WideString(u"ParagraphStyle/Body"));
  EXPECT_TRUE(Listed(body));
  EXPECT_EQ(BasedOn(lead), body) << "the reference the delete cleared is back";
  EXPECT_EQ(CommandProcessor::RedoCount(db()), 1u);

  ASSERT_TRUE(CommandProcessor::Redo(db()));
  EXPECT_FALSE(db()->IsValidUID(body));
  EXPECT_FALSE(Listed(body));
  EXPECT_EQ(BasedOn(lead), kInvalidUID);
  EXPECT_FALSE(CommandProcessor::Redo(db()));
  ASSERT_TRUE(CommandProcessor::Undo(db()));
  EXPECT_TRUE(db()->IsValidUID(body));
}

TEST_F(CommandUndoTest, UndoTakesBackWhatACommandMadeAndRedoMakesItUnderTheSameUID) {
  const size_t before = doc().Root()->GetChildren().size();
  ASSERT_EQ(AddColor(), kSuccess);
  const UID added = AddColorCmd::added;
  ASSERT_TRUE(db()->IsValidUID(added));
  EXPECT_EQ(CommandProcessor::UndoName(db()), "Add Color");

  ASSERT_TRUE(CommandProcessor::Undo(db()));
  EXPECT_FALSE(db()->IsValidUID(added));
  EXPECT_EQ(doc().Root()->GetChildren().size(), before);
  EXPECT_EQ(doc().Swatch(WideString(u"Added")), kInvalidUID);
  ASSERT_TRUE(CommandProcessor::Redo(db()));
  // Redo must give the same UID, not a new one, or anything that stored the UID would point
  // nowhere.
  EXPECT_EQ(doc().Swatch(WideString(u"Added")), added);
}

TEST_F(CommandUndoTest, ACommandThatFailsLeavesNothingBehind) {
  gAddColorError = 0x7E57;
  const size_t before = doc().Root()->GetChildren().size();
  EXPECT_EQ(AddColor(), 0x7E57);
  EXPECT_FALSE(db()->IsValidUID(AddColorCmd::added));
  EXPECT_EQ(doc().Root()->GetChildren().size(), before);
  EXPECT_EQ(CommandProcessor::UndoCount(db()), 0u);
}

TEST_F(CommandUndoTest, ASequenceIsOneStepAndAnAbortRollsItBack) {
  const UID body = doc().AddStyle(kParagraphStyleElement, WideString(u"Body"));
  const UID note = doc().AddStyle(kParagraphStyleElement, WideString(u"Note"));
  {
    // The step is recorded when the guard goes out of scope, hence the braces; UndoCount is asked
    // only after them.
    CmdUtils::AutoUndoSequencePtr sequence(db());
    ASSERT_TRUE(sequence);
    sequence->SetName(WideString(u"Tidy"));
    ASSERT_EQ(DeleteStyle(body), kSuccess);
    {
      // The inner sequence closes first and joins the outer one instead of making a step of its
      // own: a delete and an added colour end as the single step Tidy.
      CmdUtils::AutoUndoSequencePtr inner(db());
      ASSERT_EQ(AddColor(), kSuccess);
    }
    EXPECT_FALSE(CommandProcessor::Undo(db())) << "nothing is undone while a sequence is open";
  }
  EXPECT_EQ(CommandProcessor::UndoCount(db()), 1u);
  EXPECT_EQ(CommandProcessor::UndoName(db()), "Tidy");
  const UID added = AddColorCmd::added;
  ASSERT_TRUE(CommandProcessor::Undo(db()));
  EXPECT_TRUE(db()->IsValidUID(body));
  EXPECT_FALSE(db()->IsValidUID(added));

  {
    CmdUtils::AutoUndoSequencePtr sequence(db());
    ASSERT_EQ(DeleteStyle(note), kSuccess);
    // The undo above emptied the undo list and left one redo step. The abort restores Note and
    // records nothing, so the counts stay 0 and 1.
    sequence.Abort();
  }
  EXPECT_TRUE(db()->IsValidUID(note));
  EXPECT_TRUE(Listed(note));
  EXPECT_EQ(CommandProcessor::UndoCount(db()), 0u);
  EXPECT_EQ(CommandProcessor::RedoCount(db()), 1u) << "an aborted sequence keeps what can be redone";

  // The guards, nested and aborted ones included, must each have closed their sequence; one left
  // open would block later undos.
  EXPECT_EQ(host::GetCommandControls().openSequences, 0);
  EXPECT_FALSE(CmdUtils::AutoUndoSequencePtr(nullptr)) << "no database, no undo sequence";
  const size_t steps = CommandProcessor::UndoCount(db());
  CommandSequence* unnamed = CmdUtils::BeginCommandSequence();
  // No database was named at the start, so the sequence gathers nothing and the delete is recorded
  // by itself.
  ASSERT_EQ(DeleteStyle(note), kSuccess);
  CmdUtils::EndCommandSequence(unnamed);
  EXPECT_EQ(CommandProcessor::UndoCount(db()), steps + 1) << "without a database the command keeps its own step";
  EXPECT_EQ(CmdUtils::ProcessCommand(nullptr), kFailure);
}

TEST_F(CommandUndoTest, ANewStepForgetsWhatCouldBeRedoneAndARestartForgetsTheHistory) {
  const UID body = doc().AddStyle(kParagraphStyleElement, WideString(u"Body"));
  ASSERT_EQ(AddColor(), kSuccess);
  ASSERT_TRUE(CommandProcessor::Undo(db()));
  // The undone AddColor was the one redo step; a fresh command makes it stale, because it was
  // recorded against a state that no longer exists.
  ASSERT_EQ(DeleteStyle(body), kSuccess);
  EXPECT_EQ(CommandProcessor::RedoCount(db()), 0u);

  auto* host = static_cast<host::MemoryDataBase*>(db());
  // Even a restart from the database's own bytes drops the history: the delete just recorded can
  // no longer be undone.
  ASSERT_TRUE(host->Restart(host->Save()));
  EXPECT_EQ(CommandProcessor::UndoCount(db()), 0u);
  EXPECT_FALSE(CommandProcessor::Undo(db()));
}

}  // namespace
