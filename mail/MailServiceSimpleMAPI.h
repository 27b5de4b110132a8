// The Simple MAPI sender: resolves each recipient, then hands the message
// with its attachment paths to the mail client in one MAPISendMail call.
//
// Recipients are resolved by MAPIResolveName, or for Outlook Express by the
// address book; a name that does not resolve but holds an at-sign is used as
// its own address, any other gives result 3 and nothing is sent. Texts go
// over in the platform's narrow form; text without one fails the send.
#ifndef MAIL_MAILSERVICESIMPLEMAPI_H_
#define MAIL_MAILSERVICESIMPLEMAPI_H_

#include "mail/MailService.h"
#include "platform/win/Mapi.h"

namespace mail {

class NameResolver;

class MailServiceSimpleMAPI final : public BaseMailService {
 public:
  // Takes ownership of `library`.
  MailServiceSimpleMAPI(HMODULE library, HWND parent, uint32_t clientId);
  MailServiceSimpleMAPI(const MailServiceSimpleMAPI&) = delete;
  MailServiceSimpleMAPI& operator=(const MailServiceSimpleMAPI&) = delete;
  ~MailServiceSimpleMAPI() override;

  bool IsValid() const override;
  uint32_t Send(const IMailService::Message& message) override;

 private:
  struct Recipients;
  uint32_t FillRecipients(const IMailService::Message& message, NameResolver* resolver, Recipients& out);
  uint32_t ResolveByMapi(const std::string& name, Recipients& out, size_t index);

  HMODULE library_;
  HWND parent_;
  uint32_t clientId_;
  LPMAPISENDMAIL sendMail_ = nullptr;
  LPMAPIRESOLVENAME resolveName_ = nullptr;
  LPMAPIFREEBUFFER freeBuffer_ = nullptr;
};

}  // namespace mail

#endif  // MAIL_MAILSERVICESIMPLEMAPI_H_
