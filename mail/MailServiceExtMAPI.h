// The Extended MAPI sender: logs on to the default profile, builds the
// message in the default store's outbox and then either shows it in the
// client's form (with a parent window) or submits it at once (without one).
//
// A message that fails to come together is deleted from the outbox again,
// so no half-built message stays behind. Send results: 0 success, 1
// failure, 4 the form could not be shown.
#ifndef MAIL_MAILSERVICEEXTMAPI_H_
#define MAIL_MAILSERVICEEXTMAPI_H_

#include <memory>
#include <vector>

#include "mail/Allocators.h"
#include "mail/MailService.h"
#include "platform/win/Mapi.h"

namespace mail {

class MailServiceExtMAPI final : public BaseMailService {
 public:
  // Takes ownership of `library`; logs on when every entry point is there.
  MailServiceExtMAPI(HMODULE library, HWND parent);
  MailServiceExtMAPI(const MailServiceExtMAPI&) = delete;
  MailServiceExtMAPI& operator=(const MailServiceExtMAPI&) = delete;
  ~MailServiceExtMAPI() override;

  bool IsValid() const override { return session_ != nullptr; }
  uint32_t Send(const IMailService::Message& message) override;

  // An address list of every recipient (name and recipient type), or null
  // when there are none or an allocation fails. The names must outlive it.
  LPADRLIST AddrListFromStrings(const IMailService::Message& message, std::vector<QzString>& names);

 private:
  uint32_t Compose(const IMailService::Message& message, IMsgStore* store, IMAPIFolder* outbox,
                   IMessage* mail);
  bool AddRecipients(const IMailService::Message& message, IAddrBook* book, IMessage* mail);
  bool AddAttachments(const IMailService::Message& message, IMessage* mail);
  bool AddAttachment(const FVFile& file, const QzString& mimeType, IMessage* mail);
  uint32_t Deliver(IMsgStore* store, IMAPIFolder* outbox, IMessage* mail);
  void BringParentToFront();

  HMODULE library_;
  HWND parent_;
  IMAPISession* session_ = nullptr;
  LPMAPIINITIALIZE initialize_ = nullptr;
  LPMAPIUNINITIALIZE uninitialize_ = nullptr;
  LPMAPILOGONEX logonEx_ = nullptr;
  LPMAPIALLOCATEBUFFER allocateBuffer_ = nullptr;
  LPMAPIFREEBUFFER freeBuffer_ = nullptr;
  std::unique_ptr<MapiAllocator> allocator_;
};

}  // namespace mail

#endif  // MAIL_MAILSERVICEEXTMAPI_H_
