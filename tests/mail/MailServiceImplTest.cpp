#include "mail/MailServiceImpl.h"

#include <memory>

#include "mail/IApplicationWindow.h"
#include "mail/MailService.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ImplementationRegistry.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Session.h"
#include "platform/win/LibraryLoader.h"
#include "platform/win/Mapi.h"
#include "platform/win/Windows.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/resources/ZEBBossDeclarations.h"
#include "tests/mail/StandIns.h"

namespace mailtest {
namespace {

constexpr PluginID kPlugin = 0x7E58;
constexpr ImplementationID kTestWindowImpl = 0x7E5801;

// The application's main-window interface, answering a window the test picks.
class TestApplicationWindow final : public CQzUnknown<IApplicationWindow> {
 public:
  explicit TestApplicationWindow(IQzUnknown* boss) : CQzUnknown<IApplicationWindow>(boss) {}
  HWND GetMainWindowHandle() override { return window; }
  // Static, so a test can choose the window without holding the instance the host creates.
  static inline HWND window = nullptr;
};

QzString Text(const char16_t* text) { return QzString(WideString(text)); }

class MailServiceImplTest : public MailTest {
 protected:
  void SetUp() override {
    MailTest::SetUp();
    // As the plug-in's LoadFactories and class resources would.
    host::QPtr<IImplementationRegistry> registry(GetExecutionContextSession(), IID_IIMPLEMENTATIONREGISTRY);
    ASSERT_TRUE(registry);
    // The registrations form a linked list through fNext. The query for the service further down
    // depends on both this loop and DeclareClasses.
    for (ImplementationRegistration* r = GetImplementationRegistrations(); r != nullptr; r = r->fNext) {
      registry->RegisterImplementation(kPlugin, r->fImplementationID, r->fCreate, r->fDestroy, r->fSize,
                                       r->fReadWrite, r->fReserved1, r->fReserved2);
    }
    host::DeclareClasses(zeb::BossDeclarations());
    service_.reset(static_cast<IMailService*>(UtilsBoss::QueryUtils(IID_IMAILSERVICE)));
    ASSERT_TRUE(service_);
  }
  void TearDown() override {
    service_.reset();
    MailTest::TearDown();
  }

  // Puts the main-window interface on the application.
  void GiveApplicationWindow(HWND window) {
    TestApplicationWindow::window = window;
    PlaceImplementation<TestApplicationWindow>(kSessionBoss, true, IID_IAPPLICATIONWINDOW, kTestWindowImpl);
  }

  std::unique_ptr<IMailService::Message> NewMessage(const char16_t* subject, const char16_t* body) {
    // CreateMessage returns a raw pointer that the caller owns; the unique_ptr takes it over.
    return std::unique_ptr<IMailService::Message>(service_->CreateMessage(Text(subject), Text(body)));
  }

  host::QPtr<IMailService> service_;
};

TEST_F(MailServiceImplTest, IsRegisteredAsAPlainImplementation) {
  const auto record = host::FindImplementation(kMailServiceImpl);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->readWrite, nullptr);
  auto message = NewMessage(u"Subject", u"Body");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->GetSubject(), Text(u"Subject"));
  EXPECT_EQ(message->GetBody(), Text(u"Body"));
  EXPECT_EQ(message->GetRecipientCount(), 0u);
  EXPECT_EQ(message->GetAttachmentCount(), 0u);
}

TEST_F(MailServiceImplTest, SenderResultsBecomeHostCodes) {
  struct Case {
    uint32_t result;
    HostError code;
  };
  // Result 1 shares kMailSendFailedError with unknown results such as 5 and 0xFFFFFFFF, so a
  // result without a code of its own cannot pass as success.
  const Case cases[] = {
      {0, 0}, {1, kMailSendFailedError}, {2, kMailSenderCode2Error}, {3, kMailRecipientUnresolvedError},
      {4, 2}, {5, kMailSendFailedError}, {0xFFFFFFFF, kMailSendFailedError},
  };
  for (const Case& c : cases) EXPECT_EQ(mail::HostErrorForSendResult(c.result), c.code) << c.result;
}

TEST_F(MailServiceImplTest, SendsThroughTheMailLibrary) {
  mapi().AddName("Ann", "Ann Example", "ann@example.com", "A1");
  struct Case {
    const char* label;
    const char* library;  // null: nothing mapped
    ULONG clientResult;
    const char16_t* recipient;
    HostError code;
    bool sent;
  };
  // The sent column tells whether the client's send was reached, not whether it succeeded:
  // MAPI_E_FAILURE still counts as a send, while an unresolved name, or a library that is absent
  // or lacks MAPIResolveName, stops earlier. A user's cancel is no error and gives 0.
  const Case cases[] = {
      {"success", STANDIN_MAPI, SUCCESS_SUCCESS, u"Ann", 0, true},
      {"user's cancel", STANDIN_MAPI, MAPI_USER_ABORT, u"Ann", 0, true},
      {"client failure", STANDIN_MAPI, MAPI_E_FAILURE, u"Ann", kMailSendFailedError, true},
      {"unresolved name", STANDIN_MAPI, SUCCESS_SUCCESS, u"Bob", kMailRecipientUnresolvedError, false},
      {"no mail library", nullptr, SUCCESS_SUCCESS, u"Ann", kMailServiceUnavailableError, false},
      {"no MAPIResolveName", STANDIN_MAPI_NORESOLVE, SUCCESS_SUCCESS, u"Ann", kMailServiceUnavailableError, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.library != nullptr) {
      UseMapi(c.library);
    } else {
      // The mapping outlasts a case, so having no library takes an explicit clear.
      win::ClearLibraryMap();
    }
    mapi().SetSendResult(c.clientResult);
    const int sentBefore = mapi().SendCount();
    auto message = NewMessage(u"s", u"b");
    message->AddRecipient(Text(c.recipient), 1);
    EXPECT_EQ(service_->SendMessage(*message), c.code);
    EXPECT_EQ(mapi().SendCount(), sentBefore + (c.sent ? 1 : 0));
    EXPECT_EQ(mapi().OutstandingBuffers(), 0);
    EXPECT_EQ(message->GetRecipientCount(), 1u);  // the message is left as it was
  }
}

TEST_F(MailServiceImplTest, MessageArrivesWithTheApplicationWindowAsParent) {
  mapi().AddName("Ann", "Ann Example", "ann@example.com", "A1");
  const FVFile first = WriteAttachment("first.txt", "first attachment\n");
  // The length is given because the data starts with a zero byte, at which a plain C string would
  // end.
  const FVFile second = WriteAttachment("second.bin", std::string("\x00\x01\x02\xfe", 4));
  auto message = NewMessage(u"Bericht \u00fcber M\u00e4rz", u"Gr\u00fc\u00dfe,\n\u00c5sa\n");
  message->AddRecipient(Text(u"Ann"), 0);
  message->AddRecipient(Text(u"bo@example.net"), 1);
  message->AddAttachment(first, Text(u"text/plain"));
  message->AddAttachment(second, Text(u"application/octet-stream"));

  // Without the application's window interface the client gets no parent.
  ASSERT_EQ(service_->SendMessage(*message), 0);
  // Just the first log line is compared. It holds the parent window and the flags, which go from 0
  // to 9 (MAPI_LOGON_UI 1 + MAPI_DIALOG 8) once there is a window.
  EXPECT_EQ(mapi().LastSend().substr(0, mapi().LastSend().find('\n')), "MAPISendMail ui=0x0 flags=0");

  GiveApplicationWindow(AddDesktopWindow(0x42, 7));
  ASSERT_EQ(service_->SendMessage(*message), 0);
  EXPECT_EQ(mapi().LastSend().substr(0, mapi().LastSend().find('\n')), "MAPISendMail ui=0x42 flags=9");

  std::string out;
  ASSERT_TRUE(ReadSpooled(SpooledMessage(2), &out)) << out;
  EXPECT_EQ(out, "Bericht \u00fcber M\u00e4rz\n"
                 "From [('Ann Example', 'ann@example.com')]\n"
                 "To [('bo@example.net', 'bo@example.net')]\n"
                 "'Gr\u00fc\u00dfe,\\n\u00c5sa\\n'\n"
                 "first.txt " + HexText("first attachment\n") + "\n"
                 "second.bin " + HexText(std::string("\x00\x01\x02\xfe", 4)) + "\n");

  // A name that does not resolve stops the send: nothing new is spooled.
  message->AddRecipient(Text(u"Nobody Known"), 1);
  EXPECT_EQ(service_->SendMessage(*message), kMailRecipientUnresolvedError);
  EXPECT_TRUE(SpooledMessage(3).empty());
  // Ann stands before the failing name and does resolve, so the count of 0 also covers buffers
  // obtained before the failure.
  EXPECT_EQ(mapi().OutstandingBuffers(), 0);
}

}  // namespace
}  // namespace mailtest
