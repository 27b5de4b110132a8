// Test fixture for the mail senders: the stand-in mail libraries mapped as
// the system's, their controls, the registry entries that name the default
// client and the address book, a host session and a spool folder.
#ifndef TESTS_MAIL_STANDINS_H_
#define TESTS_MAIL_STANDINS_H_

#include <filesystem>
#include <string>

#include "mail/MessageImpl.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ImplementationRegistry.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Session.h"
#include "platform/win/WinTypes.h"
#include "tests/support/TempDir.h"

namespace mailtest {

// A test's own handle on a stand-in library: it reaches the controls and
// keeps the library's state alive while a sender loads and frees it.
class StandInLibrary {
 public:
  explicit StandInLibrary(const char* path);
  ~StandInLibrary();
  StandInLibrary(const StandInLibrary&) = delete;
  StandInLibrary& operator=(const StandInLibrary&) = delete;

  const std::string& path() const { return path_; }
  template <class F>
  F Get(const char* name) const {
    return reinterpret_cast<F>(Symbol(name));
  }

 private:
  void* Symbol(const char* name) const;
  std::string path_;
  void* handle_;
};

// The controls of a stand-in MAPI library.
class MapiControls {
 public:
  explicit MapiControls(const char* path) : library_(path) {}
  const std::string& path() const { return library_.path(); }

  void Reset() const;
  // `display` null: a descriptor without a name; `entryIdHex` "": no entry ID.
  void AddName(const char* name, const char* display, const char* address, const char* entryIdHex) const;
  void SetSendResult(ULONG result) const;
  void FailAt(const char* call) const;
  void SetDefaultStore(bool present) const;
  int SendCount() const;
  std::string LastSend() const;
  std::string Calls() const;
  long OutstandingBuffers() const;
  long LiveObjects() const;

 private:
  StandInLibrary library_;
};

class WabControls {
 public:
  explicit WabControls(const char* path) : library_(path) {}
  const std::string& path() const { return library_.path(); }

  void Reset() const;
  void AddEntry(const char16_t* name, ULONG type, bool hasType, const char* entryIdHex, bool hasDisplay,
                const char16_t* email, const char* memberIdsHex = "") const;
  std::string Calls() const;
  long OutstandingBuffers() const;
  long LiveObjects() const;
  int OpenEntryCount() const;

 private:
  StandInLibrary library_;
};

class MailTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Maps "MAPI32.dll" to the stand-in at `path`.
  void UseMapi(const std::string& path);
  // The registry's default mail client; null removes the key.
  void SetDefaultClient(const char* name);
  // Points the registry's address-book path at the stand-in address book.
  void UseAddressBook();
  FVFile WriteAttachment(const std::string& name, const std::string& bytes);
  std::filesystem::path Spool() const { return dir() / "spool"; }
  std::string SpooledMessage(int number) const;
  // Reads a spooled message with Python's email package: the subject, the
  // From and To mailboxes, the plain body and each attachment's name and
  // bytes (in hex), one per line.
  bool ReadSpooled(const std::string& eml, std::string* out) const;

  const MapiControls& mapi() const;
  const MapiControls& mapiWithoutComponentPath() const;
  const MapiControls& mapiWithoutResolve() const;
  const WabControls& wab() const;
};

std::string HexText(const std::string& bytes);

// Registers Impl and places it on the host class `cls` for `iid`, as a
// module's factories and class resources would.
template <class Impl>
void PlaceImplementation(ClassID cls, bool persistent, InterfaceID iid, ImplementationID id) {
  constexpr PluginID kTestPlugin = 0x7E57;
  host::QPtr<IImplementationRegistry> registry(GetExecutionContextSession(), IID_IIMPLEMENTATIONREGISTRY);
  ASSERT_TRUE(registry);
  using Procs = host::ImplementationProcs<Impl>;
  registry->RegisterImplementation(kTestPlugin, id, &Procs::Create, &Procs::Destroy, &Procs::Size, nullptr, nullptr,
                                   nullptr);
  host::DeclareClass({cls, persistent, {{iid, id}}});
}

// A window known to the desktop stand-in, owned by `thread`.
HWND AddDesktopWindow(uintptr_t id, DWORD thread, bool iconic = false);

}  // namespace mailtest

#endif  // TESTS_MAIL_STANDINS_H_
