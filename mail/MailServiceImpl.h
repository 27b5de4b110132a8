// MailServiceImpl (implementation 0x1EC3F): the host's mail service. It makes
// messages and sends them through the Simple MAPI sender, with the
// application's main window as the parent of the mail client's dialogs.
//
// SendMessage maps the sender's result to a host code: 0 → 0, 1 → 0x1EC1D,
// 2 → 0x1EC1E, 3 → 0x1EC1F, any other → 0x1EC1D, and 4 → a plain 2, a bare
// number the host has no name for (the Simple MAPI sender never answers 4).
// No sender at all (no mail library mapped, or one without the entry
// points) gives 0x1EC1C. The user's cancel in the mail client counts as
// success. Nothing is thrown to the host.
#ifndef MAIL_MAILSERVICEIMPL_H_
#define MAIL_MAILSERVICEIMPL_H_

#include "source/components/zeb/IMailService.h"
#include "source/public/libs/publiclib/plugins/ImplementationRegistration.h"

namespace mail {

class MailServiceImpl final : public CQzUnknown<IMailService> {
 public:
  explicit MailServiceImpl(IQzUnknown* boss) : CQzUnknown<IMailService>(boss) {}

  Message* CreateMessage(const QzString& subject, const QzString& body) override;
  HostError SendMessage(const Message& message) override;
};

// The host code for a sender's result.
HostError HostErrorForSendResult(uint32_t result);

// The service's registration record, for the module's list.
ImplementationRegistration& MailServiceImplRegistration();

}  // namespace mail

#endif  // MAIL_MAILSERVICEIMPL_H_
