#include "mail/MailServiceImpl.h"


#include "mail/IApplicationWindow.h"
#include "mail/MailService.h"
#include "mail/MessageImpl.h"
#include "platform/host/Session.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"

namespace mail {
namespace {

// The application's main window; none when the host has no application or
// the application lacks the window interface, and the senders then run
// without a parent.
HWND ParentWindow() {
  // The stand-in host's session object carries the application's interfaces.
  ISession* application = GetExecutionContextSession();
  host::QPtr<IApplicationWindow> window(application, IID_IAPPLICATIONWINDOW);
  return window ? window->GetMainWindowHandle() : nullptr;
}

}  // namespace

IMailService::Message* MailServiceImpl::CreateMessage(const QzString& subject, const QzString& body) {
  // Copying the texts may throw as well as the allocation; neither reaches the host.
  try {
    return new MessageImpl(subject, body);
  } catch (...) {
    return nullptr;
  }
}

HostError MailServiceImpl::SendMessage(const Message& message) {
  try {
    std::unique_ptr<MailService> service = CreateMailService(ParentWindow(), kModeSimpleMAPI);
    if (service == nullptr) return kMailServiceUnavailableError;
    return HostErrorForSendResult(service->Send(message));
  } catch (...) {
    return kMailSendFailedError;
  }
}

HostError HostErrorForSendResult(uint32_t result) {
  switch (result) {
    case kSendSucceeded:
      return kSuccess;
    case kSendFailed:
      return kMailSendFailedError;
    case 2:
      return kMailSenderCode2Error;
    case kSendRecipientUnresolved:
      return kMailRecipientUnresolvedError;
    case kSendNotShown:
      return 2;
    default:
      return kMailSendFailedError;
  }
}

ZEB_REGISTER_IMPLEMENTATION(MailServiceImpl, kMailServiceImpl);

}  // namespace mail
