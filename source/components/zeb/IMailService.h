// IMailService: the host's interface for sending a message with attachments
// by mail, and the message it sends. It lives with the plug-in's interfaces;
// the mail service (mail/) implements it, and the plug-in never includes mail/.
//
// The host makes a message with CreateMessage (the caller owns it and
// deletes it), fills it in, and hands it to SendMessage, which answers a
// host error code. The meaning of a recipient's kind is the host's; the
// senders pass it on (see mail/MailService.h).
#ifndef SOURCE_COMPONENTS_ZEB_IMAILSERVICE_H_
#define SOURCE_COMPONENTS_ZEB_IMAILSERVICE_H_

#include <cstdint>

#include "platform/host/Files.h"
#include "platform/host/Types.h"
#include "platform/host/Unknown.h"
#include "platform/host/WideString.h"

// The host's number for this interface.
constexpr InterfaceID IID_IMAILSERVICE = 0x00F00A01;

class IMailService : public IQzUnknown {
 public:
  class Message {
   public:
    virtual ~Message() = default;
    virtual void SetSubject(const QzString& subject) = 0;
    virtual const QzString& GetSubject() const = 0;
    virtual void SetBody(const QzString& body) = 0;
    virtual const QzString& GetBody() const = 0;
    virtual void AddRecipient(const QzString& nameOrAddress, uint32_t kind) = 0;
    virtual uint32_t GetRecipientCount() const = 0;
    // False for an index not below the count, leaving the outputs unchanged.
    virtual bool GetRecipient(uint32_t index, QzString& nameOrAddress, uint32_t& kind) const = 0;
    virtual void AddAttachment(const FVFile& file, const QzString& mimeType) = 0;
    virtual uint32_t GetAttachmentCount() const = 0;
    virtual bool GetAttachment(uint32_t index, FVFile& file, QzString& mimeType) const = 0;
  };

  // A new message holding copies of both texts, which the caller owns; null
  // when there is no memory for it.
  virtual Message* CreateMessage(const QzString& subject, const QzString& body) = 0;
  // 0 on success, otherwise one of the mail error codes (MailErrors.h) or 2.
  virtual HostError SendMessage(const Message& message) = 0;

 protected:
  ~IMailService() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IMAILSERVICE_H_
