#include <vector>

#include "mail/IStateTokenUtils.h"
#include "mail/MailServiceExtMAPI.h"
#include "platform/host/Assert.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ImplementationRegistry.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Session.h"
#include "platform/win/Windows.h"
#include "tests/mail/StandIns.h"

namespace mailtest {
namespace {

// The host utility 0x681, counting what it hands out and gets back.
class TokenUtils final : public CQzUnknown<IStateTokenUtils> {
 public:
  explicit TokenUtils(IQzUnknown* boss) : CQzUnknown<IStateTokenUtils>(boss) {}
  int32_t TakeStateToken() override {
    ++taken;
    return 1234;
  }
  void GiveBackStateToken(int32_t token) override { given.push_back(token); }

  // Static, because the host creates the instance and the test does not hold it.
  static inline int taken = 0;
  static inline std::vector<int32_t> given;
};

constexpr ImplementationID kTokenUtilsImpl = 0x7E5701;

QzString Text(const char16_t* text) { return QzString(WideString(text)); }

class ExtMapiTest : public MailTest {
 protected:
  // The base set-up resets the desktop and starts the host session, so the utility and the window
  // are added after it.
  void SetUp() override {
    MailTest::SetUp();
    PlaceImplementation<TokenUtils>(kUtilsBoss, false, IID_ISTATETOKENUTILS, kTokenUtilsImpl);
    ResetStandIns();
    parent_ = AddDesktopWindow(0x42, 7);
  }

  void ResetStandIns() {
    mapi().Reset();
    mapi().AddName("Ann", "Ann Example", "ann@example.com", "A1");
    TokenUtils::taken = 0;
    TokenUtils::given.clear();
  }

  // Sends through a fresh Extended MAPI sender and answers its result; the
  // call log then runs from logon to logoff.
  uint32_t Send(const mail::MessageImpl& message, HWND parent) {
    auto service = mail::CreateMailService(parent, mail::kModeExtendedMAPI);
    EXPECT_NE(service, nullptr);
    const uint32_t result = service == nullptr ? 99 : service->Send(message);
    // The sender is destroyed before the counts are read, so the checks below cover its clean-up
    // too.
    service.reset();
    EXPECT_EQ(mapi().LiveObjects(), 0);
    EXPECT_EQ(mapi().OutstandingBuffers(), 0);
    // One token per sender: a second send without ResetStandIns in between would find taken at 2
    // and two entries in given.
    EXPECT_EQ(TokenUtils::taken, 1);
    EXPECT_EQ(TokenUtils::given, std::vector<int32_t>{1234});
    return result;
  }

  // Kinds 0, 1 and 2 plus the unknown 7, one attachment too long for a single write, and one of a
  // single byte without a MIME type.
  mail::MessageImpl FullMessage() {
    mail::MessageImpl message(Text(u"Subject"), Text(u"Body"));
    message.AddRecipient(Text(u"Ann"), 0);
    message.AddRecipient(Text(u"cc@example.com"), 1);
    message.AddRecipient(Text(u"bcc@example.com"), 2);
    message.AddRecipient(Text(u"other@example.com"), 7);
    message.AddAttachment(WriteAttachment("a.txt", std::string(5000, 'a')), Text(u"text/plain"));
    message.AddAttachment(WriteAttachment("b.bin", "b"), QzString());
    return message;
  }

  // The log lines from the first that starts with `from`.
  std::string CallsFrom(const std::string& from) {
    const std::string calls = mapi().Calls();
    // The search matches anywhere in a line, so the text passed must occur first at a line's
    // start. If it is missing, the empty result fails the comparison instead of letting substr
    // throw.
    const auto at = calls.find(from);
    return at == std::string::npos ? "" : calls.substr(at);
  }

  HWND parent_ = nullptr;
};

TEST_F(ExtMapiTest, WithoutWindowTheMessageIsBuiltAndSubmitted) {
  ASSERT_EQ(Send(FullMessage(), nullptr), 0u);
  EXPECT_EQ(mapi().Calls(),
            "MAPIInitialize (null)\n"
            "MAPILogonEx 0x0 (null) (null) 0x63\n"
            "Session.GetMsgStoresTable 0\n"
            "Table.SetColumns 3400000B 0FFF0102 0\n"
            "Table.QueryRows 1 0\n"
            "Table.QueryRows 1 0\n"
            "Session.OpenMsgStore 0x0 53544F02 4\n"
            "Store.GetProps 35E20102 0\n"
            "Store.OpenEntry 4F555403 16\n"
            "Outbox.CreateMessage 0\n"
            "Session.OpenAddressBook 0x0 1\n"
            "AddrBook.ResolveName 0x0 8 (null) 4\n"
            "Message.ModifyRecipients 2"
            " [3001001F=Ann Example 3003001F=ann@example.com 0FFF0102=A1 0C150003=1]"
            " [3001001F=cc@example.com 3003001F=cc@example.com 0FFF0102=406363406578616D706C652E636F6D 0C150003=2]"
            " [3001001F=bcc@example.com 3003001F=bcc@example.com 0FFF0102=4062636340657861"
            "6D706C652E636F6D 0C150003=3]"
            " [3001001F=other@example.com 3003001F=other@example.com 0FFF0102=406F7468657240"
            "6578616D706C652E636F6D 0C150003=1]\n"
            "Message.SetProps 1000001F=Body 0037001F=Subject\n"
            "Message.CreateAttach 0\n"
            "Attach.SetProps 37050003=1 3704001F=a.txt 3001001F=a.txt 370E001F=text/plain\n"
            "Attach.OpenProperty 37010102 IStream 1 3\n"
            "Stream.Write 4096\n"
            "Stream.Write 904\n"
            "Stream.Commit 0 total=5000\n"
            "Attach.SaveChanges 0\n"
            "Message.CreateAttach 0\n"
            "Attach.SetProps 37050003=1 3704001F=b.bin 3001001F=b.bin\n"
            "Attach.OpenProperty 37010102 IStream 1 3\n"
            "Stream.Write 1\n"
            "Stream.Commit 0 total=1\n"
            "Attach.SaveChanges 0\n"
            "Message.SetProps 001A001F=IPM.Note\n"
            "Store.GetProps 35E40102 0\n"
            "Message.SetProps 0E0A0102=534E5404\n"
            "Message.SubmitMessage 1\n"
            "Session.Logoff 0x0 0 0\n"
            "MAPIUninitialize\n");
  EXPECT_TRUE(win::DesktopCalls().empty());
}

TEST_F(ExtMapiTest, WithWindowTheFormIsShownAndTheWindowBroughtToFront) {
  struct Case {
    const char* label;
    HWND front;
    DWORD frontThread;
    BOOL attaches;
    bool iconic;
    std::vector<std::string> desktop;
  };
  const HWND other = win::WindowHandle(0x77);
  // The parent window belongs to thread 7. Foreground thread 8 differs, so input is attached (1)
  // before SetForegroundWindow and detached (0) after it; when attaching fails, the window is
  // still raised but there is nothing to detach. Equal threads need no attaching, and a window
  // already in front is not raised again. The last call takes 9 (restore) for a minimised window
  // and 5 (show) otherwise.
  const Case cases[] = {
      {"other thread", other, 8, TRUE, false,
       {"GetForegroundWindow", "GetWindowThreadProcessId 0x77", "GetWindowThreadProcessId 0x42",
        "AttachThreadInput 8 7 1", "SetForegroundWindow 0x42", "AttachThreadInput 8 7 0", "IsIconic 0x42",
        "ShowWindow 0x42 5"}},
      {"attaching fails", other, 8, FALSE, true,
       {"GetForegroundWindow", "GetWindowThreadProcessId 0x77", "GetWindowThreadProcessId 0x42",
        "AttachThreadInput 8 7 1", "SetForegroundWindow 0x42", "IsIconic 0x42", "ShowWindow 0x42 9"}},
      {"same thread", other, 7, TRUE, false,
       {"GetForegroundWindow", "GetWindowThreadProcessId 0x77", "GetWindowThreadProcessId 0x42",
        "SetForegroundWindow 0x42", "IsIconic 0x42", "ShowWindow 0x42 5"}},
      {"in front already", parent_, 7, TRUE, false, {"GetForegroundWindow", "IsIconic 0x42", "ShowWindow 0x42 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The reset also drops the window added in SetUp, so 0x42 has to be added again for parent_ to
    // name a window.
    win::ResetDesktop();
    ResetStandIns();
    AddDesktopWindow(0x42, 7, c.iconic);
    AddDesktopWindow(0x77, c.frontThread);
    win::SetForeground(c.front);
    win::SetAttachThreadInputResult(c.attaches);
    mail::MessageImpl message(Text(u"s"), QzString());
    ASSERT_EQ(Send(message, parent_), 0u);
    EXPECT_EQ(win::DesktopCalls(), c.desktop);
    // With a window the run ends in PrepareForm and ShowForm, where the run without one sets
    // 0E0A0102 and calls SubmitMessage.
    EXPECT_EQ(CallsFrom("Message.SetProps 001A"),
              "Message.SetProps 001A001F=IPM.Note\n"
              "Session.PrepareForm message\n"
              "Session.ShowForm 0x0 store folder (null) 77 (null) 2 0 8 1 IPM.Note\n"
              "Session.Logoff 0x0 0 0\n"
              "MAPIUninitialize\n");
    // The last argument is 0 here and 1 without a window. The address book is opened although this
    // message has no recipients.
    EXPECT_NE(mapi().Calls().find("Session.OpenAddressBook 0x0 0\n"), std::string::npos);
    EXPECT_NE(mapi().Calls().find("Session.OpenMsgStore 0x42 "), std::string::npos);
  }
}

TEST_F(ExtMapiTest, FailuresDeleteTheHalfBuiltMessage) {
  struct Case {
    const char* failAt;
    bool window;
    uint32_t result;
    bool created;
  };
  // The result is 1 without a window and 4 when the form fails. The created column splits the
  // table at Outbox.CreateMessage: a step failing after it leaves a message that must be deleted,
  // while one failing at or before it must not cause a delete.
  const Case cases[] = {
      {"Message.SubmitMessage", false, 1, true},
      {"Session.ShowForm", true, 4, true},
      {"Session.PrepareForm", true, 4, true},
      {"AddrBook.ResolveName", false, 1, true},
      {"Message.ModifyRecipients", false, 1, true},
      {"Message.CreateAttach", false, 1, true},
      {"Stream.Write", false, 1, true},
      {"MAPIAllocateBuffer", false, 1, true},
      {"Session.OpenMsgStore", false, 1, false},
      {"Outbox.CreateMessage", false, 1, false},
      {"Table.QueryRows", false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAt);
    ResetStandIns();
    mapi().FailAt(c.failAt);
    EXPECT_EQ(Send(FullMessage(), c.window ? parent_ : nullptr), c.result) << mapi().Calls();
    const std::string calls = mapi().Calls();
    // Names with a dot are logged calls. MAPIAllocateBuffer has no line in the log, so whether it
    // was reached cannot be checked this way.
    if (std::string(c.failAt).find('.') != std::string::npos) {
      EXPECT_NE(calls.find(c.failAt), std::string::npos) << "the failing call was not reached";
    }
    EXPECT_EQ(calls.find("Outbox.DeleteMessages 4D534701 0\n") != std::string::npos, c.created) << calls;
  }
}

TEST_F(ExtMapiTest, AnEmptyAttachmentOrMissingStoreFails) {
  mail::MessageImpl empty(Text(u"s"), Text(u"b"));
  empty.AddAttachment(WriteAttachment("empty.txt", ""), QzString());
  EXPECT_EQ(Send(empty, nullptr), 1u);
  // The empty file gets as far as a commit of 0 bytes; the send then fails before submission.
  EXPECT_NE(mapi().Calls().find("Stream.Commit 0 total=0\n"), std::string::npos);
  EXPECT_EQ(mapi().Calls().find("SubmitMessage"), std::string::npos);

  ResetStandIns();
  mail::MessageImpl missing(Text(u"s"), Text(u"b"));
  missing.AddAttachment(FVFile::FromUTF8((dir() / "gone.txt").string()), QzString());
  EXPECT_EQ(Send(missing, nullptr), 1u);

  ResetStandIns();
  mapi().SetDefaultStore(false);
  EXPECT_EQ(Send(FullMessage(), nullptr), 1u);
  EXPECT_EQ(mapi().Calls().find("OpenMsgStore"), std::string::npos);
}

TEST_F(ExtMapiTest, AddressListNeedsRecipients) {
  auto service = mail::CreateMailService(nullptr, mail::kModeExtendedMAPI);
  // AddrListFromStrings is called on the concrete class, hence the cast. The service keeps
  // ownership of the object ext points to.
  auto* ext = dynamic_cast<mail::MailServiceExtMAPI*>(service.get());
  ASSERT_NE(ext, nullptr);
  // Cleared so that an assertion logged earlier cannot satisfy the check below.
  host::AssertLog::Clear();
  std::vector<QzString> names;
  EXPECT_EQ(ext->AddrListFromStrings(mail::MessageImpl(), names), nullptr);
  EXPECT_TRUE(host::AssertLog::Contains(
      "MailServiceExtMAPI::AddrListFromStrings: How'd we get here with no recipients!?"));
  // No recipients: nothing is resolved and the message still goes.
  EXPECT_EQ(ext->Send(mail::MessageImpl(QzString(), QzString())), 0u);
  EXPECT_EQ(mapi().Calls().find("ResolveName"), std::string::npos);
  EXPECT_EQ(mapi().Calls().find("Message.SetProps 1000"), std::string::npos);  // empty texts are left out
}

}  // namespace
}  // namespace mailtest
