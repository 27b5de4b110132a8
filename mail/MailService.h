// The senders of the mail service and the factory that picks one.
//
// CreateMailService loads the system's mail library ("MAPI32.dll", through
// the library name map), recognises the default mail client by name and
// builds a sender that owns the library:
//   - MailServiceSimpleMAPI hands the message to the client (MAPISendMail);
//   - MailServiceExtMAPI builds it in the default store's outbox and shows
//     it in a form, or submits it when there is no parent window.
// Without a parent window neither sender asks the user anything: the
// message goes out as it is. That is the host's decision to make.
//
// Send results: 0 success, 1 failure, 3 a recipient did not resolve (Simple
// MAPI), 4 the message could not be shown (Extended MAPI). The user's cancel
// in the client's own dialog counts as success (0).
#ifndef MAIL_MAILSERVICE_H_
#define MAIL_MAILSERVICE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/WinTypes.h"
#include "source/components/zeb/IMailService.h"

namespace mail {

enum SendResult : uint32_t {
  kSendSucceeded = 0,
  kSendFailed = 1,
  kSendRecipientUnresolved = 3,
  kSendNotShown = 4,
};

enum ClientID : uint32_t {
  kClientOther = 0,
  kClientEudora = 1,
  kClientLotusNotes = 2,
  kClientNetscape = 3,
  kClientOutlook = 4,
  kClientOutlookExpress = 5,
};

enum ServiceMode : uint32_t {
  kModeByClient = 0,  // Extended MAPI for Outlook, else Simple MAPI
  kModeSimpleMAPI = 1,
  kModeExtendedMAPI = 2,  // any other value: Simple MAPI
};

class MailService {
 public:
  virtual ~MailService() = default;
  virtual uint32_t Send(const IMailService::Message& message) = 0;
};

class BaseMailService : public MailService {
 public:
  virtual bool IsValid() const = 0;
};

// The ID of the first client whose name is a case-insensitive prefix of `name`.
ClientID ClientIDFromName(const std::string& name);

// The default client's name from the registry; "Mapi32" when the mail
// library lacks FGetComponentPath, empty when there is no library or no name.
void GetDefaultMailClient(std::string& name);

// Null when the mail library cannot be loaded or the sender is not usable.
std::unique_ptr<MailService> CreateMailService(HWND parent, uint32_t mode);

}  // namespace mail

#endif  // MAIL_MAILSERVICE_H_
