#include "mail/MailServiceExtMAPI.h"

#include "mail/IStateTokenUtils.h"
#include "platform/host/Assert.h"
#include "platform/host/Session.h"
#include "platform/host/StreamUtil.h"
#include "platform/win/LibraryLoader.h"
#include "platform/win/Windows.h"

namespace mail {
namespace {

constexpr FLAGS kLogonFlags = MAPI_LOGON_UI | MAPI_NEW_SESSION | MAPI_EXTENDED | MAPI_USE_DEFAULT;
constexpr size_t kChunkSize = 4096;
constexpr uint32_t kUnknownFileCode = 0x3F3F3F3F;  // '????'
constexpr char16_t kMessageClass[] = u"IPM.Note";

// The host's state token, taken first and handed back last on every path.
class StateToken {
 public:
  StateToken() : utils_(static_cast<IStateTokenUtils*>(UtilsBoss::QueryUtils(IID_ISTATETOKENUTILS))) {
    if (utils_) token_ = utils_->TakeStateToken();
  }
  ~StateToken() {
    if (utils_) utils_->GiveBackStateToken(token_);
  }

 private:
  host::QPtr<IStateTokenUtils> utils_;
  int32_t token_ = 0;
};

SPropValue TextProp(ULONG tag, const WideString& text) {
  SPropValue p{};
  p.ulPropTag = tag;
  p.Value.lpszW = const_cast<LPWSTR>(text.GrabUTF16Buffer());
  return p;
}

SPropValue LongProp(ULONG tag, LONG value) {
  SPropValue p{};
  p.ulPropTag = tag;
  p.Value.l = value;
  return p;
}

ULONG RecipientType(uint32_t kind) {
  switch (kind) {
    case 1:
      return MAPI_CC;
    case 2:
      return MAPI_BCC;
    default:
      return MAPI_TO;
  }
}

// Reads one binary property; false unless it comes back alone and whole.
bool ReadBinary(IMAPIProp* object, ULONG tag, WabOrMapiAllocator* allocator, AllocatedBuffer& owner,
                const SBinary** value) {
  SizedSPropTagArray<1> tags{1, {tag}};
  ULONG count = 0;
  LPSPropValue props = nullptr;
  const HRESULT result = object->GetProps(tags.get(), 0, &count, &props);
  owner = AllocatedBuffer(allocator, props);
  if (FAILED(result) || result == MAPI_W_ERRORS_RETURNED || count != 1 || props == nullptr ||
      props[0].ulPropTag != tag) {
    return false;
  }
  *value = &props[0].Value.bin;
  return true;
}

}  // namespace

MailServiceExtMAPI::MailServiceExtMAPI(HMODULE library, HWND parent) : library_(library), parent_(parent) {
  initialize_ = reinterpret_cast<LPMAPIINITIALIZE>(GetProcAddress(library_, "MAPIInitialize"));
  uninitialize_ = reinterpret_cast<LPMAPIUNINITIALIZE>(GetProcAddress(library_, "MAPIUninitialize"));
  logonEx_ = reinterpret_cast<LPMAPILOGONEX>(GetProcAddress(library_, "MAPILogonEx"));
  allocateBuffer_ = reinterpret_cast<LPMAPIALLOCATEBUFFER>(GetProcAddress(library_, "MAPIAllocateBuffer"));
  freeBuffer_ = reinterpret_cast<LPMAPIFREEBUFFER>(GetProcAddress(library_, "MAPIFreeBuffer"));
  if (!initialize_ || !uninitialize_ || !logonEx_ || !allocateBuffer_ || !freeBuffer_) return;
  allocator_ = std::make_unique<MapiAllocator>(allocateBuffer_, freeBuffer_);
  if (FAILED(initialize_(nullptr))) return;
  if (FAILED(logonEx_(0, nullptr, nullptr, kLogonFlags, &session_))) {
    if (session_ != nullptr) session_->Release();
    session_ = nullptr;
    uninitialize_();
  }
}

MailServiceExtMAPI::~MailServiceExtMAPI() {
  if (session_ != nullptr) {
    session_->Logoff(0, 0, 0);
    session_->Release();
    uninitialize_();
  }
  if (library_ != nullptr) FreeLibrary(library_);
}

uint32_t MailServiceExtMAPI::Send(const IMailService::Message& message) {
  StateToken token;
  if (session_ == nullptr) return kSendFailed;

  ComPtr<IMAPITable> stores;
  SizedSPropTagArray<2> columns{2, {PR_DEFAULT_STORE, PR_ENTRYID}};
  if (FAILED(session_->GetMsgStoresTable(0, stores.out())) || FAILED(stores->SetColumns(columns.get(), 0))) {
    return kSendFailed;
  }
  OwnedList<SRowSet> row(allocator_.get());
  for (;;) {
    const HRESULT read = stores->QueryRows(1, 0, row.out());
    if (FAILED(read) || read == MAPI_W_ERRORS_RETURNED) break;
    if (row.get() == nullptr || row->cRows == 0) return kSendFailed;
    const SPropValue* isDefault = PpropFindProp(row->aRow[0].lpProps, row->aRow[0].cValues, PR_DEFAULT_STORE);
    if (isDefault != nullptr && isDefault->Value.b != 0) break;
  }
  const SPropValue* storeId =
      row.get() == nullptr || row->cRows == 0 ? nullptr
                                              : PpropFindProp(row->aRow[0].lpProps, row->aRow[0].cValues, PR_ENTRYID);
  if (storeId == nullptr) return kSendFailed;

  ComPtr<IMsgStore> store;
  if (FAILED(session_->OpenMsgStore(reinterpret_cast<ULONG_PTR>(parent_), storeId->Value.bin.cb,
                                    reinterpret_cast<LPENTRYID>(storeId->Value.bin.lpb), nullptr, MDB_WRITE,
                                    store.out()))) {
    return kSendFailed;
  }
  AllocatedBuffer outboxProps;
  const SBinary* outboxId = nullptr;
  if (!ReadBinary(store.get(), PR_IPM_OUTBOX_ENTRYID, allocator_.get(), outboxProps, &outboxId)) return kSendFailed;
  ComPtr<IUnknown> opened;
  ULONG type = 0;
  if (FAILED(store->OpenEntry(outboxId->cb, reinterpret_cast<LPENTRYID>(outboxId->lpb), nullptr, MAPI_BEST_ACCESS,
                              &type, opened.out())) ||
      !opened) {
    return kSendFailed;
  }
  ComPtr<IMAPIFolder> outbox(static_cast<IMAPIFolder*>(opened.Detach()));
  ComPtr<IMessage> mail;
  if (FAILED(outbox->CreateMessage(nullptr, 0, mail.out())) || !mail) return kSendFailed;

  const uint32_t result = Compose(message, store.get(), outbox.get(), mail.get());
  if (result != kSendSucceeded) {
    // Take the half-built message out of the outbox again.
    AllocatedBuffer idProps;
    const SBinary* mailId = nullptr;
    if (ReadBinary(mail.get(), PR_ENTRYID, allocator_.get(), idProps, &mailId)) {
      SBinary id = *mailId;
      ENTRYLIST list{1, &id};
      outbox->DeleteMessages(&list, 0, nullptr, 0);
    }
  }
  return result;
}

uint32_t MailServiceExtMAPI::Compose(const IMailService::Message& message, IMsgStore* store, IMAPIFolder* outbox,
                                     IMessage* mail) {
  ComPtr<IAddrBook> book;
  session_->OpenAddressBook(0, nullptr, parent_ == nullptr ? AB_NO_DIALOG : 0, book.out());
  if (message.GetRecipientCount() > 0 && !AddRecipients(message, book.get(), mail)) return kSendFailed;
  std::vector<SPropValue> texts;
  if (!message.GetBody().GetText().IsEmpty()) texts.push_back(TextProp(PR_BODY_W, message.GetBody().GetText()));
  if (!message.GetSubject().GetText().IsEmpty()) {
    texts.push_back(TextProp(PR_SUBJECT_W, message.GetSubject().GetText()));
  }
  if (!texts.empty() && FAILED(mail->SetProps(static_cast<ULONG>(texts.size()), texts.data(), nullptr))) {
    return kSendFailed;
  }
  if (!AddAttachments(message, mail)) return kSendFailed;
  const WideString messageClass(kMessageClass);
  SPropValue classProp = TextProp(PR_MESSAGE_CLASS_W, messageClass);
  if (FAILED(mail->SetProps(1, &classProp, nullptr))) return kSendFailed;
  return Deliver(store, outbox, mail);
}

bool MailServiceExtMAPI::AddRecipients(const IMailService::Message& message, IAddrBook* book, IMessage* mail) {
  if (book == nullptr) return false;
  std::vector<QzString> names;
  OwnedList<ADRLIST> list(allocator_.get(), AddrListFromStrings(message, names));
  if (list.get() == nullptr) return false;
  if (FAILED(book->ResolveName(reinterpret_cast<ULONG_PTR>(parent_), MAPI_DIALOG, nullptr, list.get()))) {
    return false;
  }
  return SUCCEEDED(mail->ModifyRecipients(MODRECIP_ADD, list.get()));
}

LPADRLIST MailServiceExtMAPI::AddrListFromStrings(const IMailService::Message& message, std::vector<QzString>& names) {
  const uint32_t count = message.GetRecipientCount();
  if (count == 0) {
    ASSERT_FUNC("MailServiceExtMAPI::AddrListFromStrings: How'd we get here with no recipients!?", __FILE__,
                __LINE__);
    return nullptr;
  }
  AllocatedBuffer buffer;
  if (!buffer.Allocate(allocator_.get(), CbNewADRLIST(count))) return nullptr;
  OwnedList<ADRLIST> list(allocator_.get(), buffer.get<ADRLIST>());
  buffer.Release();
  list->cEntries = count;
  names.assign(count, QzString());
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t kind = 0;
    message.GetRecipient(i, names[i], kind);
    AllocatedBuffer props;
    if (!props.Allocate(allocator_.get(), 2 * sizeof(SPropValue))) return nullptr;
    auto* values = props.get<SPropValue>();
    values[0] = TextProp(PR_DISPLAY_NAME_W, names[i].GetText());
    values[1] = LongProp(PR_RECIPIENT_TYPE, static_cast<LONG>(RecipientType(kind)));
    list->aEntries[i].cValues = 2;
    list->aEntries[i].rgPropVals = static_cast<SPropValue*>(props.Release());
  }
  LPADRLIST result = list.get();
  list.Detach();
  return result;
}

bool MailServiceExtMAPI::AddAttachments(const IMailService::Message& message, IMessage* mail) {
  for (uint32_t i = 0; i < message.GetAttachmentCount(); ++i) {
    FVFile file;
    QzString mimeType;
    if (!message.GetAttachment(i, file, mimeType) || !AddAttachment(file, mimeType, mail)) return false;
  }
  return true;
}

bool MailServiceExtMAPI::AddAttachment(const FVFile& file, const QzString& mimeType, IMessage* mail) {
  ComPtr<IAttach> attach;
  ULONG number = 0;
  if (FAILED(mail->CreateAttach(nullptr, 0, &number, attach.out())) || !attach) return false;
  const WideString fileName = file.GetFileName();
  SPropValue props[4] = {LongProp(PR_ATTACH_METHOD, ATTACH_BY_VALUE), TextProp(PR_ATTACH_FILENAME_W, fileName),
                         TextProp(PR_DISPLAY_NAME_W, fileName), TextProp(PR_ATTACH_MIME_TAG_W, mimeType.GetText())};
  attach->SetProps(mimeType.GetText().IsEmpty() ? 3 : 4, props, nullptr);

  ComPtr<IUnknown> opened;
  if (FAILED(attach->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, STGM_WRITE, MAPI_CREATE | MAPI_MODIFY,
                                  opened.out())) ||
      !opened) {
    return false;
  }
  ComPtr<IStream> data(static_cast<IStream*>(opened.Detach()));
  host::QPtr<IQzStream> in(StreamUtil::CreateFileStreamRead(file, 1, kUnknownFileCode, kUnknownFileCode));
  if (!in) return false;
  uint8_t chunk[kChunkSize];
  bool wroteChunk = false;
  for (;;) {
    const int32_t got = in->XferByte(chunk, static_cast<int32_t>(sizeof chunk));
    if (got <= 0) break;
    for (int32_t done = 0; done < got;) {
      ULONG written = 0;
      if (FAILED(data->Write(chunk + done, static_cast<ULONG>(got - done), &written)) || written == 0) {
        in->Close();
        return false;
      }
      done += static_cast<int32_t>(written);
    }
    wroteChunk = true;
  }
  in->Close();
  data->Commit(0);
  attach->SaveChanges(0);
  return wroteChunk;
}

uint32_t MailServiceExtMAPI::Deliver(IMsgStore* store, IMAPIFolder* outbox, IMessage* mail) {
  if (parent_ == nullptr) {
    AllocatedBuffer sentProps;
    const SBinary* sentId = nullptr;
    if (ReadBinary(store, PR_IPM_SENTMAIL_ENTRYID, allocator_.get(), sentProps, &sentId)) {
      SPropValue sent{};
      sent.ulPropTag = PR_SENTMAIL_ENTRYID;
      sent.Value.bin = *sentId;
      mail->SetProps(1, &sent, nullptr);
    }
    return SUCCEEDED(mail->SubmitMessage(FORCE_SUBMIT)) ? kSendSucceeded : kSendFailed;
  }
  ULONG token = 0;
  HRESULT shown = session_->PrepareForm(nullptr, mail, &token);
  if (SUCCEEDED(shown)) {
    static char messageClass[] = "IPM.Note";
    shown = session_->ShowForm(0, store, outbox, nullptr, token, nullptr, MAPI_NEW_MESSAGE, 0, MSGFLAG_UNSENT,
                               MAPI_ACCESS_MODIFY, messageClass);
  }
  BringParentToFront();
  return SUCCEEDED(shown) ? kSendSucceeded : kSendNotShown;
}

void MailServiceExtMAPI::BringParentToFront() {
  const HWND front = GetForegroundWindow();
  if (front != parent_) {
    const DWORD frontThread = GetWindowThreadProcessId(front, nullptr);
    const DWORD parentThread = GetWindowThreadProcessId(parent_, nullptr);
    if (frontThread != parentThread && AttachThreadInput(frontThread, parentThread, TRUE)) {
      SetForegroundWindow(parent_);
      AttachThreadInput(frontThread, parentThread, FALSE);
    } else {
      SetForegroundWindow(parent_);
    }
  }
  ShowWindow(parent_, IsIconic(parent_) ? SW_RESTORE : SW_SHOW);
}

}  // namespace mail
