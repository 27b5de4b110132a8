#include "platform/host/DocumentUtils.h"

#include "platform/host/HostIDs.h"
#include "platform/host/HostParts.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Session.h"

namespace host {
namespace {

class DocumentUtilsImpl final : public CQzUnknown<IDocumentUtils> {
 public:
  explicit DocumentUtilsImpl(IQzUnknown* boss) : CQzUnknown<IDocumentUtils>(boss) {}

  IQzUnknown* QueryFrontDocument() override {
    return front_ ? front_->QueryInterface(IID_IHOSTBOSS) : nullptr;
  }
  void SetFront(IQzUnknown* document) { front_ = QPtr<IQzUnknown>(document, IID_IHOSTBOSS); }

 private:
  QPtr<IQzUnknown> front_;
};

}  // namespace

void SetFrontDocument(IQzUnknown* document) {
  QPtr<IDocumentUtils> utils(static_cast<IDocumentUtils*>(UtilsBoss::QueryUtils(IID_IDOCUMENTUTILS)));
  if (utils) static_cast<DocumentUtilsImpl*>(utils.get())->SetFront(document);
}

void RegisterDocumentUtilsParts() {
  RegisterHostImplementation<DocumentUtilsImpl>(kDocumentUtilsImpl);
  DeclareClass({kUtilsBoss, false, {{IID_IDOCUMENTUTILS, kDocumentUtilsImpl}}});
}

}  // namespace host
