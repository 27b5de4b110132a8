#include "mail/MailService.h"

#include "platform/win/Mapi.h"
#include "platform/win/Windows.h"
#include "tests/mail/StandIns.h"

namespace mailtest {
namespace {

QzString Text(const char16_t* text) { return QzString(WideString(text)); }

class SimpleMapiTest : public MailTest {
 protected:
  uint32_t Send(const mail::MessageImpl& message, HWND parent = nullptr) {
    auto service = mail::CreateMailService(parent, mail::kModeSimpleMAPI);
    EXPECT_NE(service, nullptr);
    // The service is destroyed on return, so the callers' buffer checks also cover its clean-up.
    // 99 marks a missing service.
    return service == nullptr ? 99 : service->Send(message);
  }
};

TEST_F(SimpleMapiTest, EachRecipientResolvesOrFallsBackToItsAddress) {
  mapi().AddName("Ann", "Ann Example", "ann@example.com", "0A0B0C");
  mapi().AddName("Cy", "Cy Example", "cy@example.com", "");
  mapi().AddName("Dee", "Dee Example", "dee@example.com", "!4");  // a size without an entry ID
  mapi().AddName("Nameless", nullptr, "x@example.com", "01");
  struct Case {
    const char16_t* name;
    uint32_t result;
    const char* line;
  };
  // Ann's six hex digits make a 3-byte entry ID. An unknown name with an @ serves as both name and
  // address. Cy has no entry ID, and Dee's size without an ID is passed on as 0, so size and
  // pointer agree. Bob has no @ to fall back on, and Nameless resolves without a display name,
  // which counts as unresolved.
  const Case cases[] = {
      {u"Ann", 0, "recip class=1 name=Ann Example address=ann@example.com eid=0A0B0C eidsize=3"},
      {u"a@b.c", 0, "recip class=1 name=a@b.c address=a@b.c eid=(null) eidsize=0"},
      {u"Cy", 0, "recip class=1 name=Cy Example address=cy@example.com eid=(null) eidsize=0"},
      {u"Dee", 0, "recip class=1 name=Dee Example address=dee@example.com eid=(null) eidsize=0"},
      {u"Bob", mail::kSendRecipientUnresolved, nullptr},
      {u"Nameless", mail::kSendRecipientUnresolved, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(WideString(c.name).ToUTF8()));
    mail::MessageImpl message(Text(u"s"), Text(u"b"));
    // Ann comes first and resolves, so the failing cases have an earlier result to free and a
    // partly resolved message that must not go out.
    message.AddRecipient(Text(u"Ann"), 0);
    message.AddRecipient(Text(c.name), 1);
    const int sentBefore = mapi().SendCount();
    EXPECT_EQ(Send(message), c.result);
    if (c.line != nullptr) {
      EXPECT_EQ(mapi().SendCount(), sentBefore + 1);
      // The added line end keeps eidsize=3 from matching a longer number.
      EXPECT_NE(mapi().LastSend().find(std::string(c.line) + "\n"), std::string::npos) << mapi().LastSend();
      EXPECT_EQ(mapi().LastSend().find("rejected"), std::string::npos) << mapi().LastSend();
    } else {
      EXPECT_EQ(mapi().SendCount(), sentBefore);  // nothing goes out
    }
    EXPECT_EQ(mapi().OutstandingBuffers(), 0);
  }
}

TEST_F(SimpleMapiTest, MessageReachesTheClientWhole) {
  mapi().AddName("Ann", "Ann Example", "ann@example.com", "0A0B0C");
  const FVFile first = WriteAttachment("report.pdf", std::string("%PDF-\0\x01\xff", 8));
  std::string big;
  // 7 is odd, so the low byte of i * 7 runs through all 256 values before it repeats, zero and
  // line ends included; i = 37 gives 259, stored as 3.
  for (int i = 0; i < 5000; ++i) big.push_back(static_cast<char>(i * 7));
  const FVFile second = WriteAttachment("data.bin", big);
  mail::MessageImpl message(Text(u"Gr\u00fc\u00dfe aus K\u00f6ln"), Text(u"Hallo Z\u00fcrich,\nsee the files.\n"));
  message.AddRecipient(Text(u"Ann"), 0);
  message.AddRecipient(Text(u"zoe@example.org"), 1);
  message.AddAttachment(first, Text(u"application/pdf"));
  message.AddAttachment(second, QzString());
  const HWND parent = AddDesktopWindow(0x42, 7);

  ASSERT_EQ(Send(message, parent), 0u);
  // Files are handed over by path, and the log shows no MIME type for them. The blank line after
  // the body comes from its own line end plus the one the log adds.
  EXPECT_EQ(mapi().LastSend(),
            "MAPISendMail ui=0x42 flags=9\n"
            "subject=Gr\u00fc\u00dfe aus K\u00f6ln\n"
            "body=Hallo Z\u00fcrich,\nsee the files.\n\n"
            "recip class=0 name=Ann Example address=ann@example.com eid=0A0B0C eidsize=3\n"
            "recip class=1 name=zoe@example.org address=zoe@example.org eid=(null) eidsize=0\n"
            "file position=0 path=" + first.GetPathUTF8() + " name=(null)\n"
            "file position=0 path=" + second.GetPathUTF8() + " name=(null)\n");
  EXPECT_EQ(mapi().OutstandingBuffers(), 0);

  // An outside parser reads the spooled message back.
  const std::string eml = SpooledMessage(1);
  ASSERT_FALSE(eml.empty());
  std::string out;
  ASSERT_TRUE(ReadSpooled(eml, &out)) << out;
  EXPECT_EQ(out, "Gr\u00fc\u00dfe aus K\u00f6ln\n"
                 "From [('Ann Example', 'ann@example.com')]\n"
                 "To [('zoe@example.org', 'zoe@example.org')]\n"
                 "'Hallo Z\u00fcrich,\\nsee the files.\\n'\n"
                 "report.pdf " + HexText(std::string("%PDF-\0\x01\xff", 8)) + "\n"
                 "data.bin " + HexText(big) + "\n");
}

TEST_F(SimpleMapiTest, ClientResultsAndDialogFlags) {
  struct Case {
    bool window;
    ULONG clientResult;
    uint32_t result;
    const char* firstLine;
  };
  // A cancel counts as done. MAPI_E_UNKNOWN_RECIPIENT from the send itself is a plain failure, 1;
  // kSendRecipientUnresolved comes from resolving the names beforehand.
  const Case cases[] = {
      {false, SUCCESS_SUCCESS, 0, "MAPISendMail ui=0x0 flags=0"},
      {true, SUCCESS_SUCCESS, 0, "MAPISendMail ui=0x42 flags=9"},
      {true, MAPI_USER_ABORT, 0, "MAPISendMail ui=0x42 flags=9"},  // the user's cancel
      {false, MAPI_E_FAILURE, 1, "MAPISendMail ui=0x0 flags=0"},
      {false, MAPI_E_UNKNOWN_RECIPIENT, 1, "MAPISendMail ui=0x0 flags=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clientResult);
    mapi().SetSendResult(c.clientResult);
    mail::MessageImpl message(Text(u"s"), Text(u"b"));  // no recipients: the client asks
    EXPECT_EQ(Send(message, c.window ? win::WindowHandle(0x42) : nullptr), c.result);
    EXPECT_EQ(mapi().LastSend().substr(0, mapi().LastSend().find('\n')), c.firstLine);
  }
  EXPECT_NE(mapi().LastSend().find("subject=s\nbody=b\n"), std::string::npos);
}

TEST_F(SimpleMapiTest, TextWithoutNarrowFormFailsTheSend) {
  const std::u16string lone(1, char16_t(0xD800));
  const FVFile good = WriteAttachment("a.txt", "a");
  struct Case {
    std::u16string subject, body, recipient, path;
  };
  // A lone surrogate is not valid text and has no narrow form. The rows put it into the subject,
  // the body, the recipient and the path in turn. The recipient keeps its @, so it is the text and
  // not a missing address that stops the send. An empty path means no attachment.
  const Case cases[] = {
      {lone, u"b", u"a@b.c", u""},
      {u"s", u"x" + lone, u"a@b.c", u""},
      {u"s", u"b", u"a" + lone + u"@b.c", u""},
      {u"s", u"b", u"a@b.c", good.GetPath().Units() + lone},
  };
  for (const Case& c : cases) {
    mail::MessageImpl message(QzString(WideString(c.subject)), QzString(WideString(c.body)));
    message.AddRecipient(QzString(WideString(c.recipient)), 1);
    if (!c.path.empty()) message.AddAttachment(FVFile(WideString(c.path)), QzString());
    EXPECT_EQ(Send(message), mail::kSendFailed);
  }
  // Counted before the next send, since that one gets as far as the client.
  EXPECT_EQ(mapi().SendCount(), 0);
  EXPECT_EQ(mapi().OutstandingBuffers(), 0);

  // A file that is gone by the time the client reads it fails the send too.
  mail::MessageImpl message(Text(u"s"), Text(u"b"));
  message.AddAttachment(FVFile::FromUTF8((dir() / "missing.txt").string()), QzString());
  EXPECT_EQ(Send(message), mail::kSendFailed);
}

}  // namespace
}  // namespace mailtest
