#include "mail/MailServiceSimpleMAPI.h"

#include <memory>
#include <string>
#include <vector>

#include "mail/NameResolver.h"
#include "platform/win/CodePage.h"
#include "platform/win/LibraryLoader.h"

namespace mail {
namespace {

bool Narrow(const QzString& text, std::string* out) { return win::WideToNarrow(text.GetText().Units(), out); }

// Gives a descriptor from MAPIResolveName back to the library.
class Descriptor {
 public:
  explicit Descriptor(LPMAPIFREEBUFFER free) : free_(free) {}
  ~Descriptor() {
    if (desc_ != nullptr) free_(desc_);
  }
  lpMapiRecipDesc* out() { return &desc_; }
  const MapiRecipDesc* get() const { return desc_; }

 private:
  LPMAPIFREEBUFFER free_;
  lpMapiRecipDesc desc_ = nullptr;
};

}  // namespace

// The descriptors handed to MAPISendMail point into these copies, which
// live until the call is over.
struct MailServiceSimpleMAPI::Recipients {
  struct Copy {
    std::string name;
    std::string address;
    bool hasAddress = false;
    std::vector<uint8_t> entryId;
  };
  explicit Recipients(size_t count) : descs(count), copies(count) {}

  void Link(size_t i) {
    Copy& c = copies[i];
    descs[i].lpszName = c.name.data();
    descs[i].lpszAddress = c.hasAddress ? c.address.data() : nullptr;
    descs[i].lpEntryID = c.entryId.empty() ? nullptr : c.entryId.data();
    descs[i].ulEIDSize = static_cast<ULONG>(c.entryId.size());
  }

  std::vector<MapiRecipDesc> descs;
  std::vector<Copy> copies;
};

MailServiceSimpleMAPI::MailServiceSimpleMAPI(HMODULE library, HWND parent, uint32_t clientId)
    : library_(library), parent_(parent), clientId_(clientId) {
  sendMail_ = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(library_, "MAPISendMail"));
  resolveName_ = reinterpret_cast<LPMAPIRESOLVENAME>(GetProcAddress(library_, "MAPIResolveName"));
  freeBuffer_ = reinterpret_cast<LPMAPIFREEBUFFER>(GetProcAddress(library_, "MAPIFreeBuffer"));
}

MailServiceSimpleMAPI::~MailServiceSimpleMAPI() {
  if (library_ != nullptr) FreeLibrary(library_);
}

bool MailServiceSimpleMAPI::IsValid() const {
  return sendMail_ != nullptr && resolveName_ != nullptr && freeBuffer_ != nullptr;
}

uint32_t MailServiceSimpleMAPI::Send(const IMailService::Message& message) {
  if (!IsValid()) return kSendFailed;
  std::string subject;
  std::string body;
  if (!Narrow(message.GetSubject(), &subject) || !Narrow(message.GetBody(), &body)) return kSendFailed;

  Recipients recipients(message.GetRecipientCount());
  std::unique_ptr<WABResolver> resolver;
  if (clientId_ == kClientOutlookExpress) {
    resolver = std::make_unique<WABResolver>();
    if (!resolver->Load(nullptr)) resolver.reset();
  }
  const uint32_t filled = FillRecipients(message, resolver.get(), recipients);
  if (filled != kSendSucceeded) return filled;

  const uint32_t fileCount = message.GetAttachmentCount();
  std::vector<std::string> paths(fileCount);
  std::vector<MapiFileDesc> files(fileCount);
  for (uint32_t i = 0; i < fileCount; ++i) {
    FVFile file;
    QzString mimeType;
    if (!message.GetAttachment(i, file, mimeType) || !win::WideToNarrow(file.GetPath().Units(), &paths[i])) {
      return kSendFailed;
    }
    files[i].lpszPathName = paths[i].data();
    files[i].nPosition = 0;
  }

  MapiMessage m{};
  m.lpszSubject = subject.data();
  m.lpszNoteText = body.data();
  m.nRecipCount = static_cast<ULONG>(recipients.descs.size());
  m.lpRecips = recipients.descs.empty() ? nullptr : recipients.descs.data();
  m.nFileCount = fileCount;
  m.lpFiles = files.empty() ? nullptr : files.data();
  const FLAGS flags = parent_ != nullptr ? MAPI_LOGON_UI | MAPI_DIALOG : 0;
  const ULONG result = sendMail_(0, reinterpret_cast<ULONG_PTR>(parent_), &m, flags, 0);
  return result == SUCCESS_SUCCESS || result == MAPI_USER_ABORT ? kSendSucceeded : kSendFailed;
}

uint32_t MailServiceSimpleMAPI::FillRecipients(const IMailService::Message& message, NameResolver* resolver,
                                               Recipients& out) {
  for (size_t i = 0; i < out.descs.size(); ++i) {
    QzString name;
    uint32_t kind = 0;
    message.GetRecipient(static_cast<uint32_t>(i), name, kind);
    out.descs[i].ulRecipClass = kind;
    Recipients::Copy& copy = out.copies[i];
    if (resolver == nullptr) {
      std::string narrowName;
      if (!Narrow(name, &narrowName)) return kSendFailed;
      const uint32_t result = ResolveByMapi(narrowName, out, i);
      if (result != kSendSucceeded) return result;
      continue;
    }
    QzString display;
    QzString address;
    if (!resolver->Resolve(name, display, address, copy.entryId)) return kSendRecipientUnresolved;
    if (!Narrow(display, &copy.name) || !Narrow(address, &copy.address)) return kSendFailed;
    copy.hasAddress = true;
    out.Link(i);
  }
  return kSendSucceeded;
}

uint32_t MailServiceSimpleMAPI::ResolveByMapi(const std::string& name, Recipients& out, size_t index) {
  Recipients::Copy& copy = out.copies[index];
  Descriptor found(freeBuffer_);
  resolveName_(0, 0, const_cast<LPSTR>(name.c_str()), 0, 0, found.out());
  if (const MapiRecipDesc* d = found.get()) {
    if (d->lpszName == nullptr) return kSendRecipientUnresolved;
    copy.name = d->lpszName;
    copy.hasAddress = d->lpszAddress != nullptr;
    if (copy.hasAddress) copy.address = d->lpszAddress;
    // An entry ID is copied only with both its bytes and its size.
    if (d->lpEntryID != nullptr && d->ulEIDSize != 0) {
      const auto* bytes = static_cast<const uint8_t*>(d->lpEntryID);
      copy.entryId.assign(bytes, bytes + d->ulEIDSize);
    }
  } else {
    if (name.find('@') == std::string::npos) return kSendRecipientUnresolved;
    copy.name = name;
    copy.address = name;
    copy.hasAddress = true;
  }
  out.Link(index);
  return kSendSucceeded;
}

}  // namespace mail
