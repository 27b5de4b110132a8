// The messaging interface of the platform's mail library: the Simple MAPI
// structures and entry points, and the Extended MAPI property values, lists,
// tables and objects that the mail senders use.
//
// Only what the senders call is declared. The objects are abstract classes
// whose methods keep their published names and argument order; a mail
// library built against this header (such as the test stand-in) implements
// them. Memory handed out by the library (descriptors, property arrays,
// rows) belongs to the caller, who gives it back through MAPIFreeBuffer.
#ifndef PLATFORM_WIN_MAPI_H_
#define PLATFORM_WIN_MAPI_H_

#include <cstddef>

#include "platform/win/WinTypes.h"

// ---- Simple MAPI ----

struct MapiRecipDesc {
  ULONG ulReserved;
  ULONG ulRecipClass;
  LPSTR lpszName;
  LPSTR lpszAddress;
  ULONG ulEIDSize;
  LPVOID lpEntryID;
};
using lpMapiRecipDesc = MapiRecipDesc*;

struct MapiFileDesc {
  ULONG ulReserved;
  ULONG flFlags;
  ULONG nPosition;
  LPSTR lpszPathName;
  LPSTR lpszFileName;
  LPVOID lpFileType;
};
using lpMapiFileDesc = MapiFileDesc*;

struct MapiMessage {
  ULONG ulReserved;
  LPSTR lpszSubject;
  LPSTR lpszNoteText;
  LPSTR lpszMessageType;
  LPSTR lpszDateReceived;
  LPSTR lpszConversationID;
  FLAGS flFlags;
  lpMapiRecipDesc lpOriginator;
  ULONG nRecipCount;
  lpMapiRecipDesc lpRecips;
  ULONG nFileCount;
  lpMapiFileDesc lpFiles;
};
using lpMapiMessage = MapiMessage*;

constexpr ULONG SUCCESS_SUCCESS = 0;
constexpr ULONG MAPI_USER_ABORT = 1;
constexpr ULONG MAPI_E_FAILURE = 2;
constexpr ULONG MAPI_E_INSUFFICIENT_MEMORY = 5;
constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
constexpr ULONG MAPI_E_UNKNOWN_RECIPIENT = 14;

constexpr FLAGS MAPI_LOGON_UI = 0x00000001;
constexpr FLAGS MAPI_NEW_SESSION = 0x00000002;
constexpr FLAGS MAPI_DIALOG = 0x00000008;
constexpr FLAGS MAPI_EXTENDED = 0x00000020;
constexpr FLAGS MAPI_USE_DEFAULT = 0x00000040;

// Recipient classes of Simple MAPI and recipient types of Extended MAPI.
constexpr ULONG MAPI_ORIG = 0;
constexpr ULONG MAPI_TO = 1;
constexpr ULONG MAPI_CC = 2;
constexpr ULONG MAPI_BCC = 3;

using LPMAPISENDMAIL = ULONG (*)(LHANDLE session, ULONG_PTR uiParam, lpMapiMessage message, FLAGS flags,
                                 ULONG reserved);
using LPMAPIRESOLVENAME = ULONG (*)(LHANDLE session, ULONG_PTR uiParam, LPSTR name, FLAGS flags, ULONG reserved,
                                    lpMapiRecipDesc* recip);
using LPMAPIFREEBUFFER = ULONG (*)(LPVOID buffer);
using LPFGETCOMPONENTPATH = BOOL (*)(LPSTR component, LPSTR qualifier, LPSTR path, DWORD pathSize, BOOL install);

// ---- Extended MAPI: property values and lists ----

constexpr ULONG PT_LONG = 0x0003;
constexpr ULONG PT_ERROR = 0x000A;
constexpr ULONG PT_BOOLEAN = 0x000B;
constexpr ULONG PT_STRING8 = 0x001E;
constexpr ULONG PT_UNICODE = 0x001F;
constexpr ULONG PT_BINARY = 0x0102;

constexpr ULONG PROP_TYPE(ULONG tag) { return tag & 0xFFFF; }
constexpr ULONG PROP_ID(ULONG tag) { return tag >> 16; }
constexpr ULONG PROP_TAG(ULONG type, ULONG id) { return (id << 16) | type; }

constexpr ULONG PR_MESSAGE_CLASS_W = 0x001A001F;
constexpr ULONG PR_SUBJECT_W = 0x0037001F;
constexpr ULONG PR_RECIPIENT_TYPE = 0x0C150003;
constexpr ULONG PR_SENTMAIL_ENTRYID = 0x0E0A0102;
constexpr ULONG PR_OBJECT_TYPE = 0x0FFE0003;
constexpr ULONG PR_ENTRYID = 0x0FFF0102;
constexpr ULONG PR_BODY_W = 0x1000001F;
constexpr ULONG PR_DISPLAY_NAME_W = 0x3001001F;
constexpr ULONG PR_EMAIL_ADDRESS_W = 0x3003001F;
constexpr ULONG PR_DEFAULT_STORE = 0x3400000B;
constexpr ULONG PR_IPM_OUTBOX_ENTRYID = 0x35E20102;
constexpr ULONG PR_IPM_SENTMAIL_ENTRYID = 0x35E40102;
constexpr ULONG PR_ATTACH_DATA_BIN = 0x37010102;
constexpr ULONG PR_ATTACH_FILENAME_W = 0x3704001F;
constexpr ULONG PR_ATTACH_METHOD = 0x37050003;
constexpr ULONG PR_ATTACH_MIME_TAG_W = 0x370E001F;

constexpr HRESULT MAPI_W_ERRORS_RETURNED = 0x00040380;
constexpr HRESULT MAPI_E_CALL_FAILED = E_FAIL;
constexpr HRESULT MAPI_E_NOT_ENOUGH_MEMORY = E_OUTOFMEMORY;
constexpr HRESULT MAPI_E_INVALID_PARAMETER = E_INVALIDARG;
constexpr HRESULT MAPI_E_NO_SUPPORT = static_cast<HRESULT>(0x80040102u);
constexpr HRESULT MAPI_E_NOT_FOUND = static_cast<HRESULT>(0x8004010Fu);
constexpr HRESULT MAPI_E_USER_CANCEL = static_cast<HRESULT>(0x80040113u);
constexpr HRESULT MAPI_E_UNKNOWN_ENTRYID = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT MAPI_E_MISSING_REQUIRED_COLUMN = static_cast<HRESULT>(0x80040202u);
constexpr HRESULT MAPI_E_UNEXPECTED_TYPE = static_cast<HRESULT>(0x80040304u);
constexpr HRESULT MAPI_E_FOLDER_CYCLE = static_cast<HRESULT>(0x8004060Bu);

// Object types (PR_OBJECT_TYPE).
constexpr ULONG MAPI_STORE = 1;
constexpr ULONG MAPI_FOLDER = 3;
constexpr ULONG MAPI_MESSAGE = 5;
constexpr ULONG MAPI_MAILUSER = 6;
constexpr ULONG MAPI_ATTACH = 7;
constexpr ULONG MAPI_DISTLIST = 8;

constexpr ULONG MAPI_MODIFY = 0x00000001;
constexpr ULONG MAPI_ACCESS_MODIFY = 0x00000001;
constexpr ULONG MAPI_CREATE = 0x00000002;
constexpr ULONG MAPI_NEW_MESSAGE = 0x00000002;
constexpr ULONG MDB_WRITE = 0x00000004;
constexpr ULONG MAPI_BEST_ACCESS = 0x00000010;
constexpr ULONG AB_NO_DIALOG = 0x00000001;
constexpr ULONG MODRECIP_ADD = 0x00000002;
constexpr ULONG FORCE_SUBMIT = 0x00000001;
constexpr ULONG MSGFLAG_UNSENT = 0x00000008;
constexpr ULONG ATTACH_BY_VALUE = 1;
constexpr ULONG STGM_WRITE = 0x00000001;

struct SBinary {
  ULONG cb;
  LPBYTE lpb;
};

struct SBinaryArray {
  ULONG cValues;
  SBinary* lpbin;
};
using ENTRYLIST = SBinaryArray;
using LPENTRYLIST = ENTRYLIST*;

struct ENTRYID {
  BYTE abFlags[4];
  BYTE ab[1];
};
using LPENTRYID = ENTRYID*;

union PV {
  int16_t i;
  LONG l;
  ULONG ul;
  uint16_t b;
  int64_t li;
  LPSTR lpszA;
  LPWSTR lpszW;
  SBinary bin;
  SCODE err;
};

struct SPropValue {
  ULONG ulPropTag;
  ULONG dwAlignPad;
  PV Value;
};
using LPSPropValue = SPropValue*;

struct SPropTagArray {
  ULONG cValues;
  ULONG aulPropTag[1];
};
using LPSPropTagArray = SPropTagArray*;

// A tag array of fixed length, passed where an SPropTagArray is expected.
template <ULONG N>
struct SizedSPropTagArray {
  ULONG cValues;
  ULONG aulPropTag[N];
  LPSPropTagArray get() { return reinterpret_cast<LPSPropTagArray>(this); }
};

struct SPropProblemArray;
using LPSPropProblemArray = SPropProblemArray*;

struct ADRENTRY {
  ULONG ulReserved1;
  ULONG cValues;
  LPSPropValue rgPropVals;
};

struct ADRLIST {
  ULONG cEntries;
  ADRENTRY aEntries[1];
};
using LPADRLIST = ADRLIST*;

constexpr size_t CbNewADRLIST(ULONG entries) { return offsetof(ADRLIST, aEntries) + entries * sizeof(ADRENTRY); }

struct SRow {
  ULONG ulAdrEntryPad;
  ULONG cValues;
  LPSPropValue lpProps;
};

struct SRowSet {
  ULONG cRows;
  SRow aRow[1];
};
using LPSRowSet = SRowSet*;

constexpr size_t CbNewSRowSet(ULONG rows) { return offsetof(SRowSet, aRow) + rows * sizeof(SRow); }

// The property with `tag` in `props`, or null.
inline const SPropValue* PpropFindProp(const SPropValue* props, ULONG count, ULONG tag) {
  for (ULONG i = 0; props != nullptr && i < count; ++i) {
    if (props[i].ulPropTag == tag) return &props[i];
  }
  return nullptr;
}

// ---- Extended MAPI: objects ----

inline constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

class IStream : public IUnknown {
 public:
  virtual HRESULT Write(const void* data, ULONG size, ULONG* written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;

 protected:
  ~IStream() = default;
};
using LPSTREAM = IStream*;

class IMAPITable : public IUnknown {
 public:
  virtual HRESULT SetColumns(LPSPropTagArray columns, ULONG flags) = 0;
  virtual HRESULT QueryRows(LONG rowCount, ULONG flags, LPSRowSet* rows) = 0;

 protected:
  ~IMAPITable() = default;
};
using LPMAPITABLE = IMAPITable*;

class IMAPIProp : public IUnknown {
 public:
  virtual HRESULT SaveChanges(ULONG flags) = 0;
  virtual HRESULT GetProps(LPSPropTagArray tags, ULONG flags, ULONG* count, LPSPropValue* props) = 0;
  virtual HRESULT OpenProperty(ULONG tag, LPCIID iid, ULONG interfaceOptions, ULONG flags, LPUNKNOWN* object) = 0;
  virtual HRESULT SetProps(ULONG count, LPSPropValue props, LPSPropProblemArray* problems) = 0;

 protected:
  ~IMAPIProp() = default;
};
using LPMAPIPROP = IMAPIProp*;

class IMAPIContainer : public IMAPIProp {
 public:
  virtual HRESULT GetContentsTable(ULONG flags, LPMAPITABLE* table) = 0;

 protected:
  ~IMAPIContainer() = default;
};
using LPMAPICONTAINER = IMAPIContainer*;

class IDistList : public IMAPIContainer {
 protected:
  ~IDistList() = default;
};

class IMailUser : public IMAPIProp {
 protected:
  ~IMailUser() = default;
};

class IAttach : public IMAPIProp {
 protected:
  ~IAttach() = default;
};
using LPATTACH = IAttach*;

class IMessage : public IMAPIProp {
 public:
  virtual HRESULT CreateAttach(LPCIID iid, ULONG flags, ULONG* attachmentNum, LPATTACH* attach) = 0;
  virtual HRESULT ModifyRecipients(ULONG flags, LPADRLIST mods) = 0;
  virtual HRESULT SubmitMessage(ULONG flags) = 0;

 protected:
  ~IMessage() = default;
};
using LPMESSAGE = IMessage*;

class IMAPIFolder : public IMAPIContainer {
 public:
  virtual HRESULT CreateMessage(LPCIID iid, ULONG flags, LPMESSAGE* message) = 0;
  virtual HRESULT DeleteMessages(LPENTRYLIST messages, ULONG_PTR uiParam, LPVOID progress, ULONG flags) = 0;

 protected:
  ~IMAPIFolder() = default;
};
using LPMAPIFOLDER = IMAPIFolder*;

class IMsgStore : public IMAPIProp {
 public:
  virtual HRESULT OpenEntry(ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags, ULONG* objectType,
                            LPUNKNOWN* object) = 0;

 protected:
  ~IMsgStore() = default;
};
using LPMDB = IMsgStore*;

class IAddrBook : public IMAPIProp {
 public:
  virtual HRESULT OpenEntry(ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags, ULONG* objectType,
                            LPUNKNOWN* object) = 0;
  virtual HRESULT ResolveName(ULONG_PTR uiParam, ULONG flags, LPSTR newEntryTitle, LPADRLIST list) = 0;

 protected:
  ~IAddrBook() = default;
};
using LPADRBOOK = IAddrBook*;

class IMAPISession : public IUnknown {
 public:
  virtual HRESULT GetMsgStoresTable(ULONG flags, LPMAPITABLE* table) = 0;
  virtual HRESULT OpenMsgStore(ULONG_PTR uiParam, ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags,
                               LPMDB* store) = 0;
  virtual HRESULT OpenAddressBook(ULONG_PTR uiParam, LPCIID iid, ULONG flags, LPADRBOOK* addressBook) = 0;
  virtual HRESULT Logoff(ULONG_PTR uiParam, ULONG flags, ULONG reserved) = 0;
  virtual HRESULT PrepareForm(LPCIID iid, LPMESSAGE message, ULONG* messageToken) = 0;
  virtual HRESULT ShowForm(ULONG_PTR uiParam, LPMDB store, LPMAPIFOLDER parentFolder, LPCIID iid,
                           ULONG messageToken, LPMESSAGE messageSent, ULONG flags, ULONG messageStatus,
                           ULONG messageFlags, ULONG access, LPSTR messageClass) = 0;

 protected:
  ~IMAPISession() = default;
};
using LPMAPISESSION = IMAPISession*;

using LPMAPIINITIALIZE = HRESULT (*)(LPVOID init);
using LPMAPIUNINITIALIZE = void (*)();
using LPMAPILOGONEX = HRESULT (*)(ULONG_PTR uiParam, LPSTR profileName, LPSTR password, FLAGS flags,
                                  LPMAPISESSION* session);
using LPMAPIALLOCATEBUFFER = SCODE (*)(ULONG size, LPVOID* buffer);

#endif  // PLATFORM_WIN_MAPI_H_
