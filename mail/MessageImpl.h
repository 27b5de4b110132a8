// MessageImpl: a mail message kept in memory, in the order it was filled in.
#ifndef MAIL_MESSAGEIMPL_H_
#define MAIL_MESSAGEIMPL_H_

#include <vector>

#include "source/components/zeb/IMailService.h"

namespace mail {

class MessageImpl final : public IMailService::Message {
 public:
  MessageImpl() = default;
  MessageImpl(const QzString& subject, const QzString& body) : subject_(subject), body_(body) {}

  void SetSubject(const QzString& subject) override;
  const QzString& GetSubject() const override { return subject_; }
  void SetBody(const QzString& body) override;
  const QzString& GetBody() const override { return body_; }
  void AddRecipient(const QzString& nameOrAddress, uint32_t kind) override;
  uint32_t GetRecipientCount() const override { return static_cast<uint32_t>(recipients_.size()); }
  bool GetRecipient(uint32_t index, QzString& nameOrAddress, uint32_t& kind) const override;
  void AddAttachment(const FVFile& file, const QzString& mimeType) override;
  uint32_t GetAttachmentCount() const override { return static_cast<uint32_t>(attachments_.size()); }
  bool GetAttachment(uint32_t index, FVFile& file, QzString& mimeType) const override;

 private:
  struct Recipient {
    QzString nameOrAddress;
    uint32_t kind;
  };
  struct Attachment {
    FVFile file;
    QzString mimeType;
  };

  QzString subject_;
  QzString body_;
  std::vector<Recipient> recipients_;
  std::vector<Attachment> attachments_;
};

}  // namespace mail

#endif  // MAIL_MESSAGEIMPL_H_
