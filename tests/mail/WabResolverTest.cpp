#include "mail/NameResolver.h"

#include "platform/win/LibraryLoader.h"
#include "platform/win/Registry.h"
#include "platform/win/Windows.h"
#include "tests/mail/StandIns.h"

namespace mailtest {
namespace {

class WabResolverTest : public MailTest {
 protected:
  void SetUp() override {
    MailTest::SetUp();
    UseAddressBook();
    // Entry IDs: A1 Ann, B2 Bea, C3 the team list, D4 a list holding itself.
    wab().AddEntry(u"Ann", MAPI_MAILUSER, true, "A1", true, u"ann@example.com");
    wab().AddEntry(u"Bea", MAPI_MAILUSER, true, "B2", true, u"bea@example.com");
    wab().AddEntry(u"No Mail", MAPI_MAILUSER, true, "E5", true, nullptr);
    // An empty ID string gives an entry that has a name and an address but no entry ID, which must
    // not resolve.
    wab().AddEntry(u"No Id", MAPI_MAILUSER, true, "", true, u"noid@example.com");
    wab().AddEntry(u"No Type", MAPI_MAILUSER, false, "F6", true, u"notype@example.com");
    wab().AddEntry(u"Folder", 3, true, "F7", true, u"folder@example.com");
    // The member order matters: A1 comes before B2, so resolving Team ends with Bea's values.
    wab().AddEntry(u"Team", MAPI_DISTLIST, true, "C3", true, nullptr, "A1,B2");
    wab().AddEntry(u"Loop", MAPI_DISTLIST, true, "D4", true, nullptr, "D4");
    wab().AddEntry(u"Nobody", MAPI_DISTLIST, true, "D5", true, nullptr, "");
  }
};

TEST_F(WabResolverTest, NamesResolveToMailUsers) {
  struct Case {
    const char16_t* name;
    bool resolved;
    const char16_t* display;
    const char16_t* address;
    std::vector<uint8_t> entryId;
  };
  const Case cases[] = {
      {u"Ann", true, u"Ann", u"ann@example.com", {0xA1}},
      {u"Team", true, u"Bea", u"bea@example.com", {0xB2}},  // the last member handled stands
      {u"No Mail", false, u"", u"", {}},
      {u"No Id", false, u"", u"", {}},
      {u"No Type", false, u"old", u"old", {9}},
      {u"Folder", false, u"old", u"old", {9}},
      {u"Nobody", false, u"old", u"old", {9}},
      {u"Stranger", false, u"old", u"old", {9}},
  };
  mail::WABResolver resolver;
  ASSERT_TRUE(resolver.Load(nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(WideString(c.name).ToUTF8());
    // The "old" and {9} values tell two kinds of failure apart: No Mail and No Id empty the
    // outputs, while a wrong or missing type, an empty list and an unknown name leave them
    // untouched.
    QzString display(WideString(u"old"));
    QzString address(WideString(u"old"));
    std::vector<uint8_t> entryId = {9};
    EXPECT_EQ(resolver.Resolve(QzString(WideString(c.name)), display, address, entryId), c.resolved);
    EXPECT_EQ(display.GetText(), WideString(c.display));
    EXPECT_EQ(address.GetText(), WideString(c.address));
    EXPECT_EQ(entryId, c.entryId);
    EXPECT_EQ(wab().OutstandingBuffers(), 0);
  }
}

TEST_F(WabResolverTest, ListThatHoldsItselfStopsAtDepth25) {
  mail::WABResolver resolver;
  ASSERT_TRUE(resolver.Load(nullptr));
  QzString display, address;
  std::vector<uint8_t> entryId;
  EXPECT_FALSE(resolver.Resolve(QzString(WideString(u"Loop")), display, address, entryId));
  // D4 has itself as its one member, so each level opens one more entry, and the count shows where
  // the recursion stopped.
  EXPECT_EQ(wab().OpenEntryCount(), 25);
  EXPECT_EQ(wab().OutstandingBuffers(), 0);
  // The depth is back at 0: another list resolves as before.
  EXPECT_TRUE(resolver.Resolve(QzString(WideString(u"Team")), display, address, entryId));
}

TEST_F(WabResolverTest, LoadingFindsTheLibraryOrLeavesNothing) {
  {
    mail::AddressBookTriple book;
    mail::LoadAddressBook(book, win::WindowHandle(0x42));
    EXPECT_NE(book.library, nullptr);
    EXPECT_NE(book.addressBook, nullptr);
    EXPECT_NE(book.wabObject, nullptr);
    // The log prints the window handle in decimal: 0x42 is 66.
    EXPECT_NE(wab().Calls().find("WABOpen size=48 hwnd=66 file=(null) flags=00400000"), std::string::npos);
    mail::ReleaseAddressBook(book);
    EXPECT_EQ(wab().LiveObjects(), 0);
  }
  // Without the registry entry the library goes by its default name.
  win::ClearRegistry();
  // With the registry cleared and WAB32.DLL not yet mapped, neither way of finding the library
  // works.
  mail::WABResolver unmapped;
  EXPECT_FALSE(unmapped.Load(nullptr));
  EXPECT_EQ(unmapped.GetAddressBook(), nullptr);
  win::MapLibrary(u"WAB32.DLL", wab().path());
  mail::WABResolver byDefaultName;
  EXPECT_TRUE(byDefaultName.Load(nullptr));

  // A library without WABOpen leaves the triple empty.
  win::SetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\WAB\\DLLPath", "", win::WideValue(u"other.dll"));
  win::MapLibrary(u"other.dll", mapi().path());
  mail::AddressBookTriple book;
  mail::LoadAddressBook(book, nullptr);
  EXPECT_EQ(book.library, nullptr);
  EXPECT_EQ(book.addressBook, nullptr);
  EXPECT_EQ(book.wabObject, nullptr);
}

TEST_F(WabResolverTest, RegistryPathIsReadWithinItsBuffer) {
  // 130 units fill the 260 bytes exactly and carry no terminating NUL.
  std::u16string path(126, u'x');
  path += u".dll";
  win::SetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\WAB\\DLLPath", "", win::WideValue(path, false));
  win::MapLibrary(path, wab().path());
  mail::WABResolver resolver;
  EXPECT_TRUE(resolver.Load(nullptr));
}

}  // namespace
}  // namespace mailtest
