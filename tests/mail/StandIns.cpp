#include "tests/mail/StandIns.h"

#include <dlfcn.h>
#include <stdlib.h>

#include "platform/host/ObjectModel.h"
#include "platform/host/Session.h"
#include "platform/win/LibraryLoader.h"
#include "platform/win/Registry.h"
#include "platform/win/Windows.h"

namespace mailtest {

// RTLD_LOCAL keeps the exported names private, so MAPI variants that export the same names can be
// loaded side by side. RTLD_NOW makes unresolved functions fail here instead of at a later call.
StandInLibrary::StandInLibrary(const char* path) : path_(path), handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
}

StandInLibrary::~StandInLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* StandInLibrary::Symbol(const char* name) const {
  void* symbol = handle_ == nullptr ? nullptr : dlsym(handle_, name);
  if (symbol == nullptr) ADD_FAILURE() << path_ << " lacks " << name;
  return symbol;
}

// The function type given to Get has to match the library's export, because a lookup by name
// checks no signature. The same goes for the calls below.
void MapiControls::Reset() const { library_.Get<void (*)()>("StandIn_Reset")(); }

void MapiControls::AddName(const char* name, const char* display, const char* address, const char* entryIdHex) const {
  library_.Get<void (*)(const char*, const char*, const char*, const char*)>("StandIn_AddName")(name, display, address,
                                                                                                 entryIdHex);
}

void MapiControls::SetSendResult(ULONG result) const {
  library_.Get<void (*)(ULONG)>("StandIn_SetSendResult")(result);
}
void MapiControls::FailAt(const char* call) const { library_.Get<void (*)(const char*)>("StandIn_FailAt")(call); }
void MapiControls::SetDefaultStore(bool present) const {
  library_.Get<void (*)(int)>("StandIn_SetDefaultStore")(present ? 1 : 0);
}
int MapiControls::SendCount() const { return library_.Get<int (*)()>("StandIn_SendCount")(); }
// The C string is copied at once, so the result does not change when the library's log does.
std::string MapiControls::LastSend() const { return library_.Get<const char* (*)()>("StandIn_LastSend")(); }
std::string MapiControls::Calls() const { return library_.Get<const char* (*)()>("StandIn_Calls")(); }
long MapiControls::OutstandingBuffers() const {
  return library_.Get<long (*)()>("StandIn_OutstandingBuffers")();
}
long MapiControls::LiveObjects() const { return library_.Get<long (*)()>("StandIn_LiveObjects")(); }

void WabControls::Reset() const { library_.Get<void (*)()>("StandInWab_Reset")(); }
void WabControls::AddEntry(const char16_t* name, ULONG type, bool hasType, const char* entryIdHex, bool hasDisplay,
                           const char16_t* email, const char* memberIdsHex) const {
  library_.Get<void (*)(const char16_t*, ULONG, int, const char*, int, const char16_t*, const char*)>(
      "StandInWab_AddEntry")(name, type, hasType, entryIdHex, hasDisplay, email, memberIdsHex);
}
std::string WabControls::Calls() const { return library_.Get<const char* (*)()>("StandInWab_Calls")(); }
long WabControls::OutstandingBuffers() const {
  return library_.Get<long (*)()>("StandInWab_OutstandingBuffers")();
}
long WabControls::LiveObjects() const { return library_.Get<long (*)()>("StandInWab_LiveObjects")(); }
int WabControls::OpenEntryCount() const { return library_.Get<int (*)()>("StandInWab_OpenEntryCount")(); }

// The libraries stay loaded for the whole program, as a process keeps its
// system libraries; each test resets their state.
const MapiControls& MailTest::mapi() const {
  static MapiControls controls(STANDIN_MAPI);
  return controls;
}
const MapiControls& MailTest::mapiWithoutComponentPath() const {
  static MapiControls controls(STANDIN_MAPI_NOPATH);
  return controls;
}
const MapiControls& MailTest::mapiWithoutResolve() const {
  static MapiControls controls(STANDIN_MAPI_NORESOLVE);
  return controls;
}
const WabControls& MailTest::wab() const {
  static WabControls controls(STANDIN_WAB);
  return controls;
}

void MailTest::SetUp() {
  TempDirTest::SetUp();
  win::ClearLibraryMap();
  win::ClearRegistry();
  win::ResetDesktop();
  // Asking for a library here also loads it on first use. The variants have state of their own,
  // which would otherwise carry over from an earlier test.
  for (const MapiControls* m : {&mapi(), &mapiWithoutComponentPath(), &mapiWithoutResolve()}) m->Reset();
  wab().Reset();
  std::filesystem::create_directories(Spool());
  setenv("ZEB_MAPI_SPOOL", Spool().c_str(), 1);
  UseMapi(mapi().path());
  SetDefaultClient("Standin Mail");
  ASSERT_TRUE(host::StartSession());
}

void MailTest::TearDown() {
  host::EndSession();
  // Counted after the session has ended, so a fixture that holds a service has to release it
  // before calling this.
  EXPECT_EQ(host::LiveBossCount(), 0u) << "an object outlived the test";
  unsetenv("ZEB_MAPI_SPOOL");
  win::ClearLibraryMap();
  win::ClearRegistry();
  win::ResetDesktop();
  TempDirTest::TearDown();
}

void MailTest::UseMapi(const std::string& path) { win::MapLibrary(u"MAPI32.dll", path); }

void MailTest::SetDefaultClient(const char* name) {
  if (name == nullptr) {
    // This clears the whole registry, so a path set by UseAddressBook is lost as well.
    win::ClearRegistry();
    return;
  }
  // The terminator is stored with the value, as registry strings usually carry it in their data.
  win::SetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail", "", std::string(name) + '\0');
}

void MailTest::UseAddressBook() {
  const std::u16string path = u"C:\\Program Files\\Common Files\\System\\wab32.dll";
  win::SetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\WAB\\DLLPath", "", win::WideValue(path));
  win::MapLibrary(path, wab().path());
}

FVFile MailTest::WriteAttachment(const std::string& name, const std::string& bytes) {
  const auto path = dir() / name;
  testsupport::WriteFile(path, bytes);
  return FVFile::FromUTF8(path.string());
}

std::string MailTest::SpooledMessage(int number) const {
  const auto path = Spool() / ("message-" + std::to_string(number) + ".eml");
  // An empty result means nothing was spooled under that number, which tests use to show that a
  // send stopped.
  return std::filesystem::exists(path) ? path.string() : std::string();
}

bool MailTest::ReadSpooled(const std::string& eml, std::string* out) const {
  // policy.default decodes the headers and splits the addresses. The body is printed with repr, so
  // its line ends show as escapes and it stays on one line. hex() needs get_content() to return
  // bytes, which Python does not do for text parts, so attachments have to be spooled with a
  // non-text type.
  const std::string script =
      "import sys, email\n"
      "from email import policy\n"
      "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.default)\n"
      "print(m['Subject'])\n"
      "for h in ('From', 'To'):\n"
      "    if m[h] is not None:\n"
      "        print(h, [(a.display_name, a.addr_spec) for a in m[h].addresses])\n"
      "print(repr(m.get_body(('plain',)).get_content()))\n"
      "for part in m.iter_attachments():\n"
      "    print(part.get_filename(), part.get_content().hex())\n";
  const auto file = dir() / "read_spooled.py";
  testsupport::WriteFile(file, script);
  return testsupport::RunCommand("python3 " + file.string() + " " + eml, out) == 0;
}

std::string HexText(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  // unsigned char keeps bytes from 0x80 up from giving negative indexes: 0xfe splits into 15 and
  // 14, hence "fe".
  for (unsigned char c : bytes) text += {kDigits[c >> 4], kDigits[c & 15]};
  return text;
}

HWND AddDesktopWindow(uintptr_t id, DWORD thread, bool iconic) {
  // The handle is made from the id alone, so a test can add the same window again after a desktop
  // reset.
  const HWND window = win::WindowHandle(id);
  win::AddWindow(window, {thread, iconic});
  return window;
}

}  // namespace mailtest
