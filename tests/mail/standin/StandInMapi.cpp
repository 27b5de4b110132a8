// A stand-in for the platform's mail library, loaded by the tests through the
// library name map as "MAPI32.dll".
//
// Simple MAPI: MAPIResolveName answers from a small directory the test fills;
// MAPISendMail checks the message as a mail client would (every attachment
// must open, an entry ID needs its size and the other way round), records it,
// and writes it as an RFC 5322 message with MIME attachments into the folder
// named by ZEB_MAPI_SPOOL. Extended MAPI: a session with one default store,
// its outbox and sent-mail folder, an address book over the same directory,
// forms, messages, attachments and streams, logging every call.
//
// Built three times: complete, without FGetComponentPath
// (STANDIN_NO_COMPONENT_PATH) and without MAPIResolveName (STANDIN_NO_RESOLVE).
// The test reaches the controls (StandIn_*) through its own handle on the
// same file, which also keeps the state alive across the sender's unloading.
#include <fstream>
#include <map>

#include "tests/mail/standin/StandInCommon.h"

namespace {

using standin::Prop;

// One directory entry, stored in State under the name a caller asks for. MAPIResolveName and
// StandInAddrBook::ResolveName both answer from it, so a test fills the directory once for either
// API.
struct Person {
  std::string display;  // empty with noName
  bool noName = false;
  std::string address;
  std::string entryId;
  // MAPIResolveName adds this to the length of entryId. With an empty entryId and 5 here, the
  // caller gets a null lpEntryID next to an ulEIDSize of 5.
  ULONG sizeWithoutId = 0;  // a descriptor with a size but no entry ID
};

struct State {
  standin::Buffers buffers;
  standin::CallLog calls;
  std::map<std::string, Person> directory;
  ULONG sendResult = SUCCESS_SUCCESS;
  int sendCount = 0;
  std::string lastSend;
  std::set<std::string> failing;
  bool hasDefaultStore = true;
  long liveObjects = 0;
  int spooled = 0;
};

// Built on first use and shared by every export and object in this library. Each build of the
// library has its own copy, so a test must use the controls of the same library the sender loads.
State& S() {
  static State state;
  return state;
}

// The name must match the string tested at the call site exactly, such as "Outbox.CreateMessage".
// A listed call goes on failing until StandIn_Reset clears the set.
bool Fails(const char* call) { return S().failing.count(call) != 0; }

std::string Text(const char* text) { return text == nullptr ? "(null)" : text; }

std::string HandleText(ULONG_PTR value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// The match is exact and case-sensitive. The result points into the directory, so it must not be
// kept across StandIn_Reset.
const Person* Find(const std::string& name) {
  auto it = S().directory.find(name);
  return it == S().directory.end() ? nullptr : &it->second;
}

// ---- The spool: messages written as RFC 5322 text ----

std::string Base64(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t line = 0;
  // Each group of three bytes becomes four characters, and bytes missing at the end count as zero
  // bits and show as '='. A lone "M" (0x4D) gives the indexes 19 and 16, so the output is "TQ==".
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t chunk = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(chunk >> 18) & 63];
    out += kAlphabet[(chunk >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
    // 19 groups of four characters make a line of 76, the longest that MIME allows for base64.
    if (++line == 19) {
      out += "\r\n";
      line = 0;
    }
  }
  // Closes a partly filled last line. The output is therefore either empty or ends in CRLF, which
  // lets Spool put the next boundary straight after it.
  if (line != 0) out += "\r\n";
  return out;
}

// Control characters count as not ASCII too. A subject or name holding CR or LF is thus encoded by
// HeaderWord and cannot split a header line.
bool IsAscii(const std::string& text) {
  for (unsigned char c : text) {
    if (c >= 0x80 || c < 0x20) return false;
  }
  return true;
}

std::string HeaderWord(const std::string& text) {
  if (IsAscii(text)) return text;
  std::string encoded = Base64(text);
  while (!encoded.empty() && (encoded.back() == '\n' || encoded.back() == '\r')) encoded.pop_back();
  std::string joined;
  // Base64 also breaks long output in the middle, and an encoded word must not contain line
  // breaks, so the inner ones are dropped here.
  for (char c : encoded) {
    if (c != '\r' && c != '\n') joined += c;
  }
  return "=?utf-8?b?" + joined + "?=";
}

std::string Mailbox(const MapiRecipDesc& r) {
  std::string display = Text(r.lpszName);
  std::string quoted;
  // Plain names become a quoted string with quotes and backslashes escaped: A "B" is written as "A
  // \"B\"". An encoded word is not recognised inside quotes, so other names go out unquoted.
  if (IsAscii(display)) {
    quoted = "\"";
    for (char c : display) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += "\"";
  } else {
    quoted = HeaderWord(display);
  }
  return quoted + " <" + (r.lpszAddress == nullptr ? "" : r.lpszAddress) + ">";
}

std::string FileName(const MapiFileDesc& f) {
  // An explicit file name wins. Otherwise the last part of the path is used, so /tmp/a.txt is
  // attached as a.txt; a path without a slash is used whole. The path must not be null in that
  // case.
  if (f.lpszFileName != nullptr) return f.lpszFileName;
  std::string path = f.lpszPathName;
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// contents[i] must hold the bytes of m.lpFiles[i]; MAPISendMail builds the list in that order
// while it checks that the files open.
void Spool(const MapiMessage& m, const std::vector<std::string>& contents) {
  const char* folder = std::getenv("ZEB_MAPI_SPOOL");
  // Without a spool folder the message is dropped quietly, and the message number does not
  // advance.
  if (folder == nullptr || *folder == '\0') return;
  static const char* const kHeaders[] = {"From", "To", "Cc", "Bcc"};
  std::string text = "MIME-Version: 1.0\r\n";
  // The recipient class doubles as the index into kHeaders, from MAPI_ORIG (0) for From to
  // MAPI_BCC (3) for Bcc, so the order of that array must not change. A class without recipients
  // gets no header.
  for (ULONG recipClass = MAPI_ORIG; recipClass <= MAPI_BCC; ++recipClass) {
    std::string list;
    for (ULONG i = 0; i < m.nRecipCount; ++i) {
      if (m.lpRecips[i].ulRecipClass != recipClass) continue;
      // Further mailboxes go on a new line that starts with a space, which makes it a continuation
      // of the same header.
      list += (list.empty() ? "" : ",\r\n ") + Mailbox(m.lpRecips[i]);
    }
    if (!list.empty()) text += std::string(kHeaders[recipClass]) + ": " + list + "\r\n";
  }
  text += "Subject: " + HeaderWord(Text(m.lpszSubject)) + "\r\n";
  // A fixed boundary is enough because the body and the attachments are all base64, whose alphabet
  // has no underscore, so no content line can look like the boundary.
  const std::string boundary = "=_standin_boundary_7f3a";
  text += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  text += "--" + boundary + "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n";
  text += "Content-Transfer-Encoding: base64\r\n\r\n" + Base64(m.lpszNoteText ? m.lpszNoteText : "");
  for (ULONG i = 0; i < m.nFileCount; ++i) {
    const std::string name = HeaderWord(FileName(m.lpFiles[i]));
    text += "--" + boundary + "\r\nContent-Type: application/octet-stream; name=\"" + name + "\"\r\n";
    text += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n";
    text += "Content-Transfer-Encoding: base64\r\n\r\n" + Base64(contents[i]);
  }
  text += "--" + boundary + "--\r\n";
  // Numbers start at 1, so the first message after a reset is message-1.eml. An existing file of
  // that name is overwritten.
  std::ofstream out(std::string(folder) + "/message-" + std::to_string(++S().spooled) + ".eml", std::ios::binary);
  out << text;
}

// Writes down the message as it was received, before MAPISendMail checks it, so tests can also
// inspect a rejected message. A null entry ID is shown as "(null)" beside its size, which keeps a
// mismatch between the two visible.
std::string RecordSend(ULONG_PTR ui, const MapiMessage& m, FLAGS flags) {
  std::string record = "MAPISendMail ui=" + HandleText(ui) + " flags=" + std::to_string(flags) + "\n";
  record += "subject=" + Text(m.lpszSubject) + "\nbody=" + Text(m.lpszNoteText) + "\n";
  for (ULONG i = 0; i < m.nRecipCount; ++i) {
    const MapiRecipDesc& r = m.lpRecips[i];
    record += "recip class=" + std::to_string(r.ulRecipClass) + " name=" + Text(r.lpszName) +
              " address=" + Text(r.lpszAddress) + " eid=" +
              (r.lpEntryID == nullptr ? "(null)" : standin::Hex(r.lpEntryID, r.ulEIDSize)) +
              " eidsize=" + std::to_string(r.ulEIDSize) + "\n";
  }
  for (ULONG i = 0; i < m.nFileCount; ++i) {
    const MapiFileDesc& f = m.lpFiles[i];
    record += "file position=" + std::to_string(f.nPosition) + " path=" + Text(f.lpszPathName) +
              " name=" + Text(f.lpszFileName) + "\n";
  }
  return record;
}

// ---- Extended MAPI objects ----

using standin::Counted;

// Each property is preceded by a space so the text can follow a call name directly;
// ModifyRecipients cuts off the first space inside its brackets.
std::string PropsText(ULONG count, const SPropValue* props) {
  std::string text;
  for (ULONG i = 0; i < count; ++i) text += " " + standin::PropText(props[i]);
  return text;
}

// Answers GetProps from a fixed list of properties.
template <class Interface>
class PropObject : public Counted<Interface> {
 public:
  // The name is both the prefix in the call log and the first half of the failure key: a "Message"
  // object fails its SaveChanges when the test names "Message.SaveChanges".
  PropObject(const char* name, std::vector<Prop> props) : Counted<Interface>(&S().liveObjects), name_(name),
                                                           props_(std::move(props)) {}

  HRESULT SaveChanges(ULONG flags) override {
    S().calls.Add(name_ + ".SaveChanges " + std::to_string(flags));
    return Fails((name_ + ".SaveChanges").c_str()) ? E_FAIL : S_OK;
  }
  HRESULT GetProps(LPSPropTagArray tags, ULONG flags, ULONG* count, LPSPropValue* props) override {
    S().calls.Add(name_ + ".GetProps" + standin::TagsText(tags) + " " + std::to_string(flags));
    *count = 0;
    *props = nullptr;
    // A tag list is required here. The outputs are already cleared, so a caller that passes none
    // has nothing to free.
    if (tags == nullptr) return MAPI_E_NO_SUPPORT;
    std::vector<Prop> found;
    bool missing = false;
    for (ULONG i = 0; i < tags->cValues; ++i) {
      const Prop* p = Lookup(tags->aulPropTag[i]);
      if (p != nullptr) {
        found.push_back(*p);
      } else {
        // A missing property keeps its place as a PT_ERROR value with the same property ID, so the
        // result has one value per requested tag in the same order. Callers can index it by
        // position but must check each type.
        found.push_back(Prop::Long(PROP_TAG(PT_ERROR, PROP_ID(tags->aulPropTag[i])), MAPI_E_NOT_FOUND));
        missing = true;
      }
    }
    *count = static_cast<ULONG>(found.size());
    *props = standin::BuildProps(S().buffers, found);
    // MAPI_W_ERRORS_RETURNED is a warning that passes a SUCCEEDED check, so a caller learns what
    // is missing from the values themselves. The buffer has to be freed in either case.
    return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
  }
  HRESULT OpenProperty(ULONG tag, LPCIID, ULONG, ULONG, LPUNKNOWN* object) override {
    S().calls.Add(name_ + ".OpenProperty " + standin::TagText(tag));
    *object = nullptr;
    return MAPI_E_NO_SUPPORT;
  }
  HRESULT SetProps(ULONG count, LPSPropValue props, LPSPropProblemArray* problems) override {
    S().calls.Add(name_ + ".SetProps" + PropsText(count, props));
    if (problems != nullptr) *problems = nullptr;
    // The values are logged before this point, so a test sees what was set even when the call is
    // made to fail. A failed call stores nothing.
    if (Fails((name_ + ".SetProps").c_str())) return E_FAIL;
    for (ULONG i = 0; i < count; ++i) {
      props_.push_back(Prop::Long(props[i].ulPropTag, 0));  // only the tag is looked up again
    }
    return S_OK;
  }

 protected:
  // The whole tag is compared, type included, so asking for the same property ID with another type
  // finds nothing. The first match wins: a property given to the constructor hides one added later
  // by SetProps.
  const Prop* Lookup(ULONG tag) const {
    for (const Prop& p : props_) {
      if (p.tag == tag) return &p;
    }
    return nullptr;
  }

  std::string name_;
  std::vector<Prop> props_;
};

class StandInStream final : public Counted<IStream> {
 public:
  StandInStream() : Counted<IStream>(&S().liveObjects) {}
  // The data is not kept, just its size. A write is either accepted whole or, when told to fail,
  // leaves the total as it was.
  HRESULT Write(const void*, ULONG size, ULONG* written) override {
    S().calls.Add("Stream.Write " + std::to_string(size));
    if (Fails("Stream.Write")) return E_FAIL;
    if (written != nullptr) *written = size;
    total_ += size;
    return S_OK;
  }
  HRESULT Commit(DWORD flags) override {
    // The total lets a test check that all bytes arrived without depending on how the sender cut
    // them into writes.
    S().calls.Add("Stream.Commit " + std::to_string(flags) + " total=" + std::to_string(total_));
    return S_OK;
  }

 private:
  size_t total_ = 0;
};

class StandInAttach final : public PropObject<IAttach> {
 public:
  StandInAttach() : PropObject<IAttach>("Attach", {}) {}
  HRESULT OpenProperty(ULONG tag, LPCIID iid, ULONG options, ULONG flags, LPUNKNOWN* object) override {
    const bool stream = iid != nullptr && *iid == IID_IStream;
    S().calls.Add("Attach.OpenProperty " + standin::TagText(tag) + (stream ? " IStream" : " ?") +
                  " " + std::to_string(options) + " " + std::to_string(flags));
    *object = nullptr;
    // Attachment data is offered as an IStream and nothing else. The new stream starts with one
    // reference, which belongs to the caller.
    if (tag != PR_ATTACH_DATA_BIN || iid == nullptr || !(*iid == IID_IStream)) return MAPI_E_NO_SUPPORT;
    *object = new StandInStream;
    return S_OK;
  }
};

class StandInMessage final : public PropObject<IMessage> {
 public:
  // Every message carries the same entry ID, so GetProps can return it at once. If it is handed to
  // DeleteMessages, the log shows it as 4D534701.
  StandInMessage() : PropObject<IMessage>("Message", {Prop::Binary(PR_ENTRYID, "\x4D\x53\x47\x01")}) {}
  HRESULT CreateAttach(LPCIID, ULONG flags, ULONG* number, LPATTACH* attach) override {
    S().calls.Add("Message.CreateAttach " + std::to_string(flags));
    *attach = nullptr;
    if (Fails("Message.CreateAttach")) return E_FAIL;
    // Numbers run from 0 within each message, and a failed call uses none up.
    if (number != nullptr) *number = attachments_++;
    *attach = new StandInAttach;
    return S_OK;
  }
  HRESULT ModifyRecipients(ULONG flags, LPADRLIST list) override {
    std::string line = "Message.ModifyRecipients " + std::to_string(flags);
    for (ULONG i = 0; list != nullptr && i < list->cEntries; ++i) {
      line += " [" + PropsText(list->aEntries[i].cValues, list->aEntries[i].rgPropVals).substr(1) + "]";
    }
    S().calls.Add(line);
    return Fails("Message.ModifyRecipients") ? E_FAIL : S_OK;
  }
  HRESULT SubmitMessage(ULONG flags) override {
    // Submitting is just logged. Messages sent through Extended MAPI do not reach the spool
    // folder, so tests check them by the call log.
    S().calls.Add("Message.SubmitMessage " + std::to_string(flags));
    return Fails("Message.SubmitMessage") ? E_FAIL : S_OK;
  }

 private:
  ULONG attachments_ = 0;
};

class StandInFolder final : public PropObject<IMAPIFolder> {
 public:
  StandInFolder() : PropObject<IMAPIFolder>("Outbox", {}) {}
  HRESULT GetContentsTable(ULONG, LPMAPITABLE* table) override {
    *table = nullptr;
    return MAPI_E_NO_SUPPORT;
  }
  HRESULT CreateMessage(LPCIID, ULONG flags, LPMESSAGE* message) override {
    S().calls.Add("Outbox.CreateMessage " + std::to_string(flags));
    *message = nullptr;
    if (Fails("Outbox.CreateMessage")) return E_FAIL;
    *message = new StandInMessage;
    return S_OK;
  }
  HRESULT DeleteMessages(LPENTRYLIST list, ULONG_PTR, LPVOID, ULONG flags) override {
    std::string line = "Outbox.DeleteMessages";
    for (ULONG i = 0; list != nullptr && i < list->cValues; ++i) {
      line += " " + standin::Hex(list->lpbin[i].lpb, list->lpbin[i].cb);
    }
    S().calls.Add(line + " " + std::to_string(flags));
    return S_OK;
  }
};

// None of these IDs contains a zero byte, so turning the arrays into strings keeps all four bytes.
// The two store IDs differ in the last byte, which shows in the log which store was opened.
const char kStoreId[] = "\x53\x54\x4F\x02";
const char kOtherStoreId[] = "\x53\x54\x4F\x01";
const char kOutboxId[] = "\x4F\x55\x54\x03";
const char kSentId[] = "\x53\x4E\x54\x04";

class StandInStore final : public PropObject<IMsgStore> {
 public:
  StandInStore()
      : PropObject<IMsgStore>("Store", {Prop::Binary(PR_IPM_OUTBOX_ENTRYID, kOutboxId),
                                        Prop::Binary(PR_IPM_SENTMAIL_ENTRYID, kSentId)}) {}
  HRESULT OpenEntry(ULONG size, LPENTRYID id, LPCIID, ULONG flags, ULONG* type, LPUNKNOWN* object) override {
    const std::string key(reinterpret_cast<const char*>(id), size);
    S().calls.Add("Store.OpenEntry " + standin::Hex(id, size) + " " + std::to_string(flags));
    *object = nullptr;
    // The outbox is the one entry that opens; the sent-mail ID is there to be read from the
    // store's properties. The key is built with the given size, so a cut-off ID does not match
    // either.
    if (key != kOutboxId || Fails("Store.OpenEntry")) return MAPI_E_NOT_FOUND;
    *type = MAPI_FOLDER;
    *object = static_cast<IMAPIFolder*>(new StandInFolder);
    return S_OK;
  }
};

// The session's address book resolves names from the same directory.
class StandInAddrBook final : public PropObject<IAddrBook> {
 public:
  StandInAddrBook() : PropObject<IAddrBook>("AddrBook", {}) {}
  HRESULT OpenEntry(ULONG, LPENTRYID, LPCIID, ULONG, ULONG*, LPUNKNOWN* object) override {
    *object = nullptr;
    return MAPI_E_NO_SUPPORT;
  }
  HRESULT ResolveName(ULONG_PTR ui, ULONG flags, LPSTR title, LPADRLIST list) override {
    S().calls.Add("AddrBook.ResolveName " + HandleText(ui) + " " + std::to_string(flags) + " " + Text(title) + " " +
                  std::to_string(list == nullptr ? 0 : list->cEntries));
    if (list == nullptr || Fails("AddrBook.ResolveName")) return E_FAIL;
    for (ULONG i = 0; i < list->cEntries; ++i) {
      ADRENTRY& entry = list->aEntries[i];
      const SPropValue* name = PpropFindProp(entry.rgPropVals, entry.cValues, PR_DISPLAY_NAME_W);
      const SPropValue* type = PpropFindProp(entry.rgPropVals, entry.cValues, PR_RECIPIENT_TYPE);
      // The list is handled in order, so when an entry stops the call here, the ones before it
      // already hold their resolved properties.
      if (name == nullptr) return MAPI_E_NOT_FOUND;
      const std::string key = standin::Utf8(name->Value.lpszW);
      const Person* person = Find(key);
      std::u16string display(name->Value.lpszW);
      std::string address = key;
      std::string entryId = "@" + key;
      if (person != nullptr) {
        std::u16string wide;
        for (char c : person->display) wide.push_back(static_cast<unsigned char>(c));
        display = wide;
        address = person->address;
        entryId = person->entryId;
      } else if (key.find('@') == std::string::npos) {
        return MAPI_E_NOT_FOUND;
      }
      std::u16string wideAddress(address.begin(), address.end());
      // This list must be complete before the old array is freed, because name and type point into
      // that array. The recipient type is carried over, or set to 0 if the entry had none.
      std::vector<Prop> resolved = {Prop::Text(PR_DISPLAY_NAME_W, display),
                                    Prop::Text(PR_EMAIL_ADDRESS_W, wideAddress),
                                    Prop::Binary(PR_ENTRYID, entryId),
                                    Prop::Long(PR_RECIPIENT_TYPE, type == nullptr ? 0 : type->Value.l)};
      // Resolution replaces the entry's properties, as the library owns them.
      if (!S().buffers.Free(entry.rgPropVals)) S().calls.Add("AddrBook.ResolveName foreign buffer");
      // The new array comes from the same counted buffers, so the caller must free this pointer
      // and not the one it passed in.
      entry.rgPropVals = standin::BuildProps(S().buffers, resolved);
      entry.cValues = static_cast<ULONG>(resolved.size());
    }
    return S_OK;
  }
};

class StandInSession final : public Counted<IMAPISession> {
 public:
  StandInSession() : Counted<IMAPISession>(&S().liveObjects) {}
  HRESULT GetMsgStoresTable(ULONG flags, LPMAPITABLE* table) override {
    S().calls.Add("Session.GetMsgStoresTable " + std::to_string(flags));
    // The default store is deliberately not the first row, so a caller that takes the first row
    // without looking at PR_DEFAULT_STORE opens the wrong ID. Without a default store both rows
    // say 0. Whether QueryRows fails is fixed when the table is made, so FailAt must come before
    // this call.
    std::vector<std::vector<Prop>> rows = {
        {Prop::Long(PR_DEFAULT_STORE, 0), Prop::Binary(PR_ENTRYID, kOtherStoreId)},
        {Prop::Long(PR_DEFAULT_STORE, S().hasDefaultStore ? 1 : 0), Prop::Binary(PR_ENTRYID, kStoreId)},
    };
    *table =
        new standin::RowTable(S().buffers, S().calls, &S().liveObjects, Fails("Table.QueryRows"), std::move(rows));
    return S_OK;
  }
  // Any ID yields the same kind of store. Whether the caller chose the right one shows in the
  // logged ID alone.
  HRESULT OpenMsgStore(ULONG_PTR ui, ULONG size, LPENTRYID id, LPCIID, ULONG flags, LPMDB* store) override {
    S().calls.Add("Session.OpenMsgStore " + HandleText(ui) + " " + standin::Hex(id, size) + " " +
                  std::to_string(flags));
    *store = nullptr;
    if (Fails("Session.OpenMsgStore")) return E_FAIL;
    *store = new StandInStore;
    return S_OK;
  }
  HRESULT OpenAddressBook(ULONG_PTR ui, LPCIID, ULONG flags, LPADRBOOK* book) override {
    S().calls.Add("Session.OpenAddressBook " + HandleText(ui) + " " + std::to_string(flags));
    *book = nullptr;
    if (Fails("Session.OpenAddressBook")) return E_FAIL;
    *book = new StandInAddrBook;
    return S_OK;
  }
  // Logging off does not destroy the session. The caller still has to release it, or the count of
  // live objects stays above zero.
  HRESULT Logoff(ULONG_PTR ui, ULONG flags, ULONG reserved) override {
    S().calls.Add("Session.Logoff " + HandleText(ui) + " " + std::to_string(flags) + " " + std::to_string(reserved));
    return S_OK;
  }
  HRESULT PrepareForm(LPCIID, LPMESSAGE message, ULONG* token) override {
    S().calls.Add(std::string("Session.PrepareForm ") + (message != nullptr ? "message" : "(null)"));
    // On success the token is a fixed 77, which ShowForm logs, so a test can tell whether it was
    // passed on.
    if (Fails("Session.PrepareForm")) return E_FAIL;
    *token = 77;
    return S_OK;
  }
  HRESULT ShowForm(ULONG_PTR ui, LPMDB store, LPMAPIFOLDER folder, LPCIID iid, ULONG token, LPMESSAGE sent,
                   ULONG flags, ULONG status, ULONG messageFlags, ULONG access, LPSTR messageClass) override {
    // Pointers are logged as present or "(null)", since their addresses would change from run to
    // run and could not be compared.
    S().calls.Add("Session.ShowForm " + HandleText(ui) + (store ? " store" : " (null)") +
                  (folder ? " folder" : " (null)") + (iid ? " iid" : " (null)") + " " + std::to_string(token) +
                  (sent ? " message" : " (null)") + " " + std::to_string(flags) + " " + std::to_string(status) + " " +
                  std::to_string(messageFlags) + " " + std::to_string(access) + " " + Text(messageClass));
    return Fails("Session.ShowForm") ? MAPI_E_USER_CANCEL : S_OK;
  }
};

}  // namespace

// The C linkage keeps the names unmangled so they can be looked up as plain text, and the
// visibility attribute exports them even if the library is built with hidden symbols.
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

// ---- Simple MAPI ----

STANDIN_EXPORT ULONG MAPIFreeBuffer(LPVOID buffer) {
  // Null counts as success. A pointer this library did not hand out, or one freed twice, returns a
  // failure and also raises the outstanding count, so tests notice it even if the caller ignores
  // the result.
  return S().buffers.Free(buffer) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

#ifndef STANDIN_NO_RESOLVE
STANDIN_EXPORT ULONG MAPIResolveName(LHANDLE, ULONG_PTR ui, LPSTR name, FLAGS flags, ULONG,
                                     lpMapiRecipDesc* recip) {
  S().calls.Add("MAPIResolveName " + HandleText(ui) + " " + Text(name) + " " + std::to_string(flags));
  const Person* person = name == nullptr ? nullptr : Find(name);
  // An unknown name leaves *recip untouched and allocates nothing.
  if (person == nullptr) return MAPI_E_UNKNOWN_RECIPIENT;
  const size_t size = sizeof(MapiRecipDesc) + person->display.size() + person->address.size() +
                      person->entryId.size() + 2;
  auto* block = static_cast<char*>(S().buffers.Allocate(size));
  auto* desc = reinterpret_cast<MapiRecipDesc*>(block);
  char* tail = block + sizeof(MapiRecipDesc);
  desc->ulRecipClass = MAPI_TO;
  // The block comes zeroed, so skipping this leaves lpszName null; lpEntryID stays null in the
  // same way below.
  if (!person->noName) {
    desc->lpszName = tail;
    std::memcpy(tail, person->display.c_str(), person->display.size() + 1);
    tail += person->display.size() + 1;
  }
  desc->lpszAddress = tail;
  std::memcpy(tail, person->address.c_str(), person->address.size() + 1);
  tail += person->address.size() + 1;
  desc->ulEIDSize = static_cast<ULONG>(person->entryId.size()) + person->sizeWithoutId;
  if (!person->entryId.empty()) {
    desc->lpEntryID = tail;
    std::memcpy(tail, person->entryId.data(), person->entryId.size());
  }
  *recip = desc;
  return SUCCESS_SUCCESS;
}
#endif

STANDIN_EXPORT ULONG MAPISendMail(LHANDLE, ULONG_PTR ui, lpMapiMessage message, FLAGS flags, ULONG) {
  // Rejected attempts are counted too, so a count of 1 does not mean that the message was
  // accepted.
  ++S().sendCount;
  S().lastSend = RecordSend(ui, *message, flags);
  for (ULONG i = 0; i < message->nRecipCount; ++i) {
    const MapiRecipDesc& r = message->lpRecips[i];
    // Either both are set or both are empty. A null ID with size 5 is rejected, as is an ID with
    // size 0.
    if ((r.lpEntryID == nullptr) != (r.ulEIDSize == 0)) {
      S().lastSend += "rejected: entry ID and size disagree\n";
      return MAPI_E_FAILURE;
    }
  }
  std::vector<std::string> contents;
  for (ULONG i = 0; i < message->nFileCount; ++i) {
    // The files are read before the call returns, so the spooled copy does not depend on the
    // sender keeping them afterwards.
    std::ifstream in(message->lpFiles[i].lpszPathName, std::ios::binary);
    if (!in) {
      S().lastSend += "rejected: attachment does not open\n";
      return MAPI_E_ATTACHMENT_NOT_FOUND;
    }
    contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A result set by the test takes effect after the checks, so a bad attachment is still reported
  // first. Any result but success leaves the spool unchanged.
  if (S().sendResult == SUCCESS_SUCCESS) Spool(*message, contents);
  return S().sendResult;
}

#ifndef STANDIN_NO_COMPONENT_PATH
// Gives FALSE for any arguments and logs nothing. What differs between the builds is whether this
// export can be found.
STANDIN_EXPORT BOOL FGetComponentPath(LPSTR, LPSTR, LPSTR, DWORD, BOOL) { return FALSE; }
#endif

// ---- Extended MAPI ----

STANDIN_EXPORT SCODE MAPIAllocateBuffer(ULONG size, LPVOID* buffer) {
  // Allocations are not logged, so they do not clutter the call order that tests compare; they
  // show in the outstanding count instead.
  if (Fails("MAPIAllocateBuffer")) {
    *buffer = nullptr;
    return MAPI_E_NOT_ENOUGH_MEMORY;
  }
  *buffer = S().buffers.Allocate(size);
  return S_OK;
}

STANDIN_EXPORT HRESULT MAPIInitialize(LPVOID init) {
  S().calls.Add(std::string("MAPIInitialize ") + (init == nullptr ? "(null)" : "init"));
  return Fails("MAPIInitialize") ? E_FAIL : S_OK;
}

STANDIN_EXPORT void MAPIUninitialize() { S().calls.Add("MAPIUninitialize"); }

STANDIN_EXPORT HRESULT MAPILogonEx(ULONG_PTR ui, LPSTR profile, LPSTR password, FLAGS flags, LPMAPISESSION* session) {
  // The logon flags are logged in hexadecimal, unlike the decimal flags of the other calls.
  S().calls.Add("MAPILogonEx " + HandleText(ui) + " " + Text(profile) + " " + Text(password) + " " +
                HandleText(flags));
  *session = nullptr;
  if (Fails("MAPILogonEx")) return MAPI_E_USER_CANCEL;
  *session = new StandInSession;
  return S_OK;
}

// ---- Controls for the tests ----

STANDIN_EXPORT void StandIn_Reset() {
  // Buffers still held and objects still alive are left alone, so a leak from before the reset
  // goes on showing in the counts. Message numbering restarts at 1.
  State& s = S();
  s.directory.clear();
  s.sendResult = SUCCESS_SUCCESS;
  s.sendCount = 0;
  s.lastSend.clear();
  s.failing.clear();
  s.hasDefaultStore = true;
  s.calls.Clear();
  s.buffers.ResetBadFrees();
  s.spooled = 0;
}

// `display` null: the descriptor carries no name. `entryIdHex` "": no entry
// ID; "!N": a size of N without an entry ID.
STANDIN_EXPORT void StandIn_AddName(const char* name, const char* display, const char* address,
                                    const char* entryIdHex) {
  Person p;
  p.noName = display == nullptr;
  p.display = display == nullptr ? "" : display;
  p.address = address == nullptr ? "" : address;
  // "!12" stores a size of 12 and no ID, while "A1B2" stores the two bytes A1 and B2. A null
  // string gives neither.
  if (entryIdHex != nullptr && entryIdHex[0] == '!') {
    p.sizeWithoutId = static_cast<ULONG>(std::strtoul(entryIdHex + 1, nullptr, 10));
  } else {
    p.entryId = standin::Unhex(entryIdHex);
  }
  // Adding a name again replaces its earlier entry.
  S().directory[name] = p;
}

STANDIN_EXPORT void StandIn_SetSendResult(ULONG result) { S().sendResult = result; }
// Calls add up, so several functions can be made to fail at once.
STANDIN_EXPORT void StandIn_FailAt(const char* call) { S().failing.insert(call); }
STANDIN_EXPORT void StandIn_SetDefaultStore(int present) { S().hasDefaultStore = present != 0; }
STANDIN_EXPORT int StandIn_SendCount() { return S().sendCount; }
// The pointer refers to the library's own string, so copy the text before the next send or reset.
STANDIN_EXPORT const char* StandIn_LastSend() { return S().lastSend.c_str(); }
// The text is rebuilt on each call, so a pointer from an earlier call must not be used again.
STANDIN_EXPORT const char* StandIn_Calls() { return S().calls.Text(); }
// Zero means that every buffer came back exactly once, since wrong frees are added to the buffers
// still held.
STANDIN_EXPORT long StandIn_OutstandingBuffers() { return S().buffers.Outstanding(); }
STANDIN_EXPORT long StandIn_LiveObjects() { return S().liveObjects; }
