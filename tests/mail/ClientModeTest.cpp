#include <typeinfo>

#include "mail/MailService.h"
#include "mail/MailServiceExtMAPI.h"
#include "mail/MailServiceSimpleMAPI.h"
#include "platform/win/LibraryLoader.h"
#include "platform/win/Registry.h"
#include "tests/mail/StandIns.h"

namespace mailtest {
namespace {

using ClientModeTest = MailTest;

TEST_F(ClientModeTest, DefaultClientIsRecognisedByItsName) {
  struct Case {
    const char* registered;  // null: no key
    const char* name;
    mail::ClientID id;
  };
  // Matching ignores case and accepts longer names, as "Eudora 7" shows, but not shorter ones such
  // as "Eudor". "Microsoft Outlook Express" counts as Outlook, while "OUTLOOK EXPRESS 6", without
  // the leading word, counts as Outlook Express.
  const Case cases[] = {
      {"Eudora 7", "Eudora 7", mail::kClientEudora},
      {"lotus notes", "lotus notes", mail::kClientLotusNotes},
      {"Netscape Messenger", "Netscape Messenger", mail::kClientNetscape},
      {"Microsoft Outlook", "Microsoft Outlook", mail::kClientOutlook},
      {"Microsoft Outlook Express", "Microsoft Outlook Express", mail::kClientOutlook},
      {"OUTLOOK EXPRESS 6", "OUTLOOK EXPRESS 6", mail::kClientOutlookExpress},
      {"Eudor", "Eudor", mail::kClientOther},
      {"", "", mail::kClientOther},
      {nullptr, "", mail::kClientOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDefaultClient(c.registered);
    // The old text must be replaced even when no key exists, where the expected name is empty.
    std::string name = "stale";
    mail::GetDefaultMailClient(name);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(mail::ClientIDFromName(name), c.id);
  }
}

TEST_F(ClientModeTest, NameReadsStayInsideTheirBuffer) {
  // 128 bytes with no terminating NUL fill the buffer exactly.
  const std::string full(128, 'N');
  // The registry value itself has no NUL, so the reader must take the end of the name from its
  // length.
  win::SetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail", "", full);
  std::string name;
  mail::GetDefaultMailClient(name);
  EXPECT_EQ(name, full);
  // A longer name does not fit and counts as none.
  win::SetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail", "", std::string(300, 'N'));
  mail::GetDefaultMailClient(name);
  EXPECT_EQ(name, "");
  // Text after an embedded NUL is not part of the name.
  win::SetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail", "", std::string("Eudora\0junk", 11));
  // The length 11 covers "Eudora", the NUL and "junk"; without it the string would already end at
  // the NUL and test nothing.
  mail::GetDefaultMailClient(name);
  EXPECT_EQ(name, "Eudora");
}

TEST_F(ClientModeTest, LibraryWithoutComponentPathIsNoClient) {
  UseMapi(mapiWithoutComponentPath().path());
  SetDefaultClient("Microsoft Outlook");
  std::string name;
  mail::GetDefaultMailClient(name);
  // The registered Outlook name is not reported here: the name becomes "Mapi32", which maps to no
  // known client.
  EXPECT_EQ(name, "Mapi32");
  EXPECT_EQ(mail::ClientIDFromName(name), mail::kClientOther);
  win::ClearLibraryMap();
  mail::GetDefaultMailClient(name);
  // With no library mapped the name is empty, although the default client is still registered.
  EXPECT_EQ(name, "");
}

TEST_F(ClientModeTest, ModeAndClientChooseTheSender) {
  struct Case {
    uint32_t mode;
    const char* client;
    bool extended;
  };
  // Mode 0 lets the client decide, and only Outlook gets the extended sender. Mode 1 gives the
  // simple sender and mode 2 the extended one whatever the client; the unknown mode 9 behaves like
  // mode 1.
  const Case cases[] = {
      {0, "Standin Mail", false}, {0, "Microsoft Outlook", true}, {1, "Standin Mail", false},
      {1, "Microsoft Outlook", false}, {2, "Standin Mail", true}, {2, "Microsoft Outlook", true},
      {9, "Standin Mail", false}, {9, "Microsoft Outlook", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.client);
    SetDefaultClient(c.client);
    auto service = mail::CreateMailService(nullptr, c.mode);
    ASSERT_NE(service, nullptr);
    // typeid needs the object itself to give its dynamic type; applied to the pointer it would
    // give only the pointer's type.
    mail::MailService& sender = *service;
    EXPECT_EQ(typeid(sender) == typeid(mail::MailServiceExtMAPI), c.extended);
    EXPECT_EQ(typeid(sender) == typeid(mail::MailServiceSimpleMAPI), !c.extended);
  }
  // Each service is destroyed at the end of its loop pass, so nothing may be left by now.
  EXPECT_EQ(mapi().LiveObjects(), 0);  // every session logged off and released
}

TEST_F(ClientModeTest, NoUsableLibraryMeansNoService) {
  win::ClearLibraryMap();
  EXPECT_EQ(mail::CreateMailService(nullptr, mail::kModeSimpleMAPI), nullptr);
  UseMapi(mapiWithoutResolve().path());
  EXPECT_EQ(mail::CreateMailService(nullptr, mail::kModeSimpleMAPI), nullptr);
  UseMapi(mapi().path());
  mapi().FailAt("MAPILogonEx");
  EXPECT_EQ(mail::CreateMailService(nullptr, mail::kModeExtendedMAPI), nullptr);
  // A failed logon must still be paired with MAPIUninitialize, and is not tried again.
  EXPECT_EQ(mapi().Calls(), "MAPIInitialize (null)\nMAPILogonEx 0x0 (null) (null) 0x63\nMAPIUninitialize\n");
}

TEST_F(ClientModeTest, OutlookExpressResolvesThroughTheAddressBook) {
  UseAddressBook();
  SetDefaultClient("Outlook Express");
  wab().AddEntry(u"Ann", MAPI_MAILUSER, true, "A1", true, u"ann@example.com");
  // The same name is given a different address in MAPI, so a lookup in the wrong place would show
  // in the sent message.
  mapi().AddName("Ann", "Wrong Ann", "wrong@example.com", "");
  mail::MessageImpl message(QzString(WideString(u"s")), QzString(WideString(u"b")));
  message.AddRecipient(QzString(WideString(u"Ann")), 1);
  auto service = mail::CreateMailService(nullptr, mail::kModeSimpleMAPI);
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->Send(message), 0u);
  EXPECT_NE(mapi().LastSend().find("recip class=1 name=Ann address=ann@example.com eid=A1 eidsize=1\n"),
            std::string::npos)
      << mapi().LastSend();
  EXPECT_EQ(mapi().Calls().find("MAPIResolveName"), std::string::npos);
  EXPECT_NE(wab().Calls().find("WABOpen size=" + std::to_string(sizeof(WAB_PARAM)) +
                               " hwnd=0 file=(null) flags=00400000 reserved=0\n"),
            std::string::npos)
      << wab().Calls();

  // A name the address book does not know is unresolved, even with an at-sign.
  mail::MessageImpl unknown(QzString(WideString(u"s")), QzString(WideString(u"b")));
  unknown.AddRecipient(QzString(WideString(u"zed@example.com")), 1);
  EXPECT_EQ(service->Send(unknown), mail::kSendRecipientUnresolved);
  // The service must go before the counts are read, as it may hold address book objects until
  // then.
  service.reset();
  EXPECT_EQ(wab().OutstandingBuffers(), 0);
  EXPECT_EQ(wab().LiveObjects(), 0);
}

}  // namespace
}  // namespace mailtest
