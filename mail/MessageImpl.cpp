#include "mail/MessageImpl.h"

namespace mail {

void MessageImpl::SetSubject(const QzString& subject) {
  if (&subject != &subject_) subject_ = subject;
}

void MessageImpl::SetBody(const QzString& body) { body_ = body; }

void MessageImpl::AddRecipient(const QzString& nameOrAddress, uint32_t kind) {
  recipients_.push_back({nameOrAddress, kind});
}

bool MessageImpl::GetRecipient(uint32_t index, QzString& nameOrAddress, uint32_t& kind) const {
  if (index >= recipients_.size()) return false;
  nameOrAddress = recipients_[index].nameOrAddress;
  kind = recipients_[index].kind;
  return true;
}

void MessageImpl::AddAttachment(const FVFile& file, const QzString& mimeType) {
  attachments_.push_back({file, mimeType});
}

bool MessageImpl::GetAttachment(uint32_t index, FVFile& file, QzString& mimeType) const {
  if (index >= attachments_.size()) return false;
  file = attachments_[index].file;
  mimeType = attachments_[index].mimeType;
  return true;
}

}  // namespace mail
