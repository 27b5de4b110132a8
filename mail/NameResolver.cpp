#include "mail/NameResolver.h"

#include <cstring>

#include "platform/win/LibraryLoader.h"
#include "platform/win/Registry.h"

namespace mail {
namespace {

static_assert(sizeof(SRow) == sizeof(ADRENTRY) && offsetof(SRow, lpProps) == offsetof(ADRENTRY, rgPropVals) &&
                  offsetof(SRowSet, aRow) == offsetof(ADRLIST, aEntries),
              "a row set is searched as an address list");

constexpr ULONG kMemberBatch = 100;

QzString WideText(const SPropValue& value) {
  return QzString(WideString(value.Value.lpszW == nullptr ? u"" : value.Value.lpszW));
}

}  // namespace

bool BaseResolverImpl::Resolve(const QzString& name, QzString& displayName, QzString& address,
                               std::vector<uint8_t>& entryId) {
  WabOrMapiAllocator* allocator = GetAllocator();
  OwnedList<ADRLIST> list(allocator);
  AllocatedBuffer listBuffer;
  AllocatedBuffer prop;
  if (!listBuffer.Allocate(allocator, CbNewADRLIST(1)) || !prop.Allocate(allocator, sizeof(SPropValue))) {
    return false;
  }
  auto* value = prop.get<SPropValue>();
  value->ulPropTag = PR_DISPLAY_NAME_W;
  value->Value.lpszW = const_cast<LPWSTR>(name.GetText().GrabUTF16Buffer());
  list.Reset(static_cast<ADRLIST*>(listBuffer.Release()));
  list->cEntries = 1;
  list->aEntries[0].cValues = 1;
  list->aEntries[0].rgPropVals = static_cast<SPropValue*>(prop.Release());
  Outputs out{displayName, address, entryId};
  return SearchList(list.get(), out) >= 0;
}

HRESULT BaseResolverImpl::SearchList(LPADRLIST list, Outputs& out) {
  IAddrBook* book = GetAddressBook();
  if (book == nullptr) return MAPI_E_CALL_FAILED;
  HRESULT result = book->ResolveName(0, 0, nullptr, list);
  if (FAILED(result) || list->cEntries == 0) return result;
  for (ULONG i = 0; i < list->cEntries; ++i) {
    result = HandleEntry(list->aEntries[i].rgPropVals, list->aEntries[i].cValues, out);
  }
  return result;
}

HRESULT BaseResolverImpl::HandleEntry(const SPropValue* props, ULONG count, Outputs& out) {
  const SPropValue* type = PpropFindProp(props, count, PR_OBJECT_TYPE);
  if (type == nullptr) return MAPI_E_UNEXPECTED_TYPE;
  switch (type->Value.ul) {
    case MAPI_MAILUSER: {
      out.displayName = QzString();
      out.address = QzString();
      out.entryId.clear();
      const SPropValue* id = PpropFindProp(props, count, PR_ENTRYID);
      if (id == nullptr) return MAPI_E_UNKNOWN_ENTRYID;
      const SPropValue* display = PpropFindProp(props, count, PR_DISPLAY_NAME_W);
      const SPropValue* email = PpropFindProp(props, count, PR_EMAIL_ADDRESS_W);
      if (display == nullptr || email == nullptr) return MAPI_E_MISSING_REQUIRED_COLUMN;
      out.entryId.assign(id->Value.bin.lpb, id->Value.bin.lpb + id->Value.bin.cb);
      out.displayName = WideText(*display);
      out.address = WideText(*email);
      return S_OK;
    }
    case MAPI_DISTLIST: {
      if (depth_ >= kMaxListDepth) return MAPI_E_FOLDER_CYCLE;
      ++depth_;
      const HRESULT result = SearchMembers(props, count, out);
      --depth_;
      return result;
    }
    default:
      return MAPI_E_UNEXPECTED_TYPE;
  }
}

HRESULT BaseResolverImpl::SearchMembers(const SPropValue* props, ULONG count, Outputs& out) {
  const SPropValue* id = PpropFindProp(props, count, PR_ENTRYID);
  if (id == nullptr) return MAPI_E_UNKNOWN_ENTRYID;
  ULONG type = 0;
  ComPtr<IUnknown> opened;
  HRESULT result = GetAddressBook()->OpenEntry(id->Value.bin.cb, reinterpret_cast<LPENTRYID>(id->Value.bin.lpb),
                                               nullptr, 0, &type, opened.out());
  if (FAILED(result)) return result;
  // Only a distribution list has members to search.
  if (type != MAPI_DISTLIST || !opened) return MAPI_E_UNEXPECTED_TYPE;
  ComPtr<IMAPITable> table;
  result = static_cast<IDistList*>(opened.get())->GetContentsTable(0, table.out());
  if (FAILED(result)) return result;
  bool anyMember = false;
  for (;;) {
    OwnedList<SRowSet> batch(GetAllocator());
    const HRESULT read = table->QueryRows(kMemberBatch, 0, batch.out());
    if (FAILED(read)) return read;
    if (batch.get() == nullptr || batch->cRows == 0) break;
    anyMember = true;
    result = SearchList(reinterpret_cast<LPADRLIST>(batch.get()), out);
    if (FAILED(result)) return result;
  }
  // An empty list stands for nobody.
  return anyMember ? result : MAPI_E_NOT_FOUND;
}

void ReleaseAddressBook(AddressBookTriple& triple) {
  if (triple.addressBook != nullptr) triple.addressBook->Release();
  if (triple.wabObject != nullptr) triple.wabObject->Release();
  triple.addressBook = nullptr;
  triple.wabObject = nullptr;
  if (triple.library != nullptr) FreeLibrary(triple.library);
  triple.library = nullptr;
}

void LoadAddressBook(AddressBookTriple& triple, HWND parent) {
  // 260 bytes of text, and one more unit so that the text always ends.
  constexpr LONG kPathBytes = 260;
  char16_t path[kPathBytes / sizeof(char16_t) + 1] = {};
  HKEY key = nullptr;
  if (RegOpenKeyW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\WAB\\DLLPath", &key) == ERROR_SUCCESS) {
    LONG size = kPathBytes;
    if (RegQueryValueW(key, nullptr, path, &size) != ERROR_SUCCESS) size = 0;
    path[size / static_cast<LONG>(sizeof(char16_t))] = 0;
    RegCloseKey(key);
  }
  if (triple.library != nullptr) FreeLibrary(triple.library);
  triple.library = LoadLibraryW(path[0] != 0 ? path : u"WAB32.DLL");
  auto open = reinterpret_cast<LPWABOPEN>(GetProcAddress(triple.library, "WABOpen"));
  if (triple.addressBook != nullptr) triple.addressBook->Release();
  if (triple.wabObject != nullptr) triple.wabObject->Release();
  triple.addressBook = nullptr;
  triple.wabObject = nullptr;
  WAB_PARAM param{};
  param.cbSize = sizeof(WAB_PARAM);
  param.hwnd = parent;
  param.ulFlags = WAB_ENABLE_PROFILES;
  if (open == nullptr || FAILED(open(&triple.addressBook, &triple.wabObject, &param, 0)) ||
      triple.addressBook == nullptr || triple.wabObject == nullptr) {
    ReleaseAddressBook(triple);
  }
}

WABResolver::~WABResolver() { ReleaseAddressBook(book_); }

bool WABResolver::Load(HWND parent) {
  LoadAddressBook(book_, parent);
  allocator_ = WabAllocator(book_.wabObject);
  return book_.library != nullptr && book_.addressBook != nullptr && book_.wabObject != nullptr;
}

}  // namespace mail
