#include "mail/MailService.h"

#include <strings.h>

#include "mail/MailServiceExtMAPI.h"
#include "mail/MailServiceSimpleMAPI.h"
#include "platform/win/LibraryLoader.h"
#include "platform/win/Registry.h"

namespace mail {
namespace {

constexpr char16_t kMapiLibrary[] = u"MAPI32.dll";

struct ClientName {
  const char* prefix;
  ClientID id;
};

// First match wins: "Microsoft Outlook Express" is Outlook (4), not 5.
constexpr ClientName kClients[] = {
    {"Eudora", kClientEudora},
    {"Lotus Notes", kClientLotusNotes},
    {"Netscape", kClientNetscape},
    {"Microsoft Outlook", kClientOutlook},
    {"Outlook Express", kClientOutlookExpress},
};

std::string ReadDefaultClientName() {
  // 128 bytes as read, and one more so that the text always ends.
  constexpr DWORD kNameBytes = 128;
  char name[kNameBytes + 1] = {};
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return {};
  }
  DWORD size = kNameBytes;
  DWORD type = 0;
  if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(name), &size) != ERROR_SUCCESS) {
    size = 0;
  }
  name[size] = '\0';
  RegCloseKey(key);
  return name;  // up to its first NUL
}

}  // namespace

ClientID ClientIDFromName(const std::string& name) {
  for (const ClientName& client : kClients) {
    if (strncasecmp(name.c_str(), client.prefix, std::char_traits<char>::length(client.prefix)) == 0) {
      return client.id;
    }
  }
  return kClientOther;
}

void GetDefaultMailClient(std::string& name) {
  name.clear();
  HMODULE library = FileUtils::LoadLibraryUsingAbsolutePath(kMapiLibrary, 0);
  if (library == nullptr) return;
  name = GetProcAddress(library, "FGetComponentPath") != nullptr ? ReadDefaultClientName() : "Mapi32";
  FreeLibrary(library);
}

std::unique_ptr<MailService> CreateMailService(HWND parent, uint32_t mode) {
  HMODULE library = LoadLibraryW(kMapiLibrary);
  if (library == nullptr) return nullptr;
  std::string clientName;
  GetDefaultMailClient(clientName);
  const ClientID client = ClientIDFromName(clientName);
  const bool extended = mode == kModeExtendedMAPI || (mode == kModeByClient && client == kClientOutlook);
  std::unique_ptr<BaseMailService> service;
  if (extended) {
    service = std::make_unique<MailServiceExtMAPI>(library, parent);
  } else {
    service = std::make_unique<MailServiceSimpleMAPI>(library, parent, client);
  }
  if (!service->IsValid()) return nullptr;
  return service;
}

}  // namespace mail
