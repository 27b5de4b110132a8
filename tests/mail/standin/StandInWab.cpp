// A stand-in for the address book library, loaded by the tests through the
// path that the registry stand-in gives for it.
//
// WABOpen hands out an address book over a small directory the test fills
// (mail users, users missing a property, distribution lists whose members
// are entry IDs, possibly their own) and the library object whose allocator
// counts every buffer. ResolveName matches display names exactly.
#include <map>

#include "platform/win/AddressBook.h"
#include "tests/mail/standin/StandInCommon.h"

namespace {

using standin::Prop;

struct Entry {
  std::u16string name;
  ULONG type = MAPI_MAILUSER;
  bool hasType = true;
  std::string entryId;  // empty: no PR_ENTRYID
  bool hasDisplay = true;
  std::u16string email;  // empty: no PR_EMAIL_ADDRESS_W
  std::vector<std::string> members;
};

struct State {
  standin::Buffers buffers;
  standin::CallLog calls;
  std::vector<Entry> directory;
  long liveObjects = 0;
  int openEntries = 0;
  bool failOpen = false;
};

State& S() {
  static State state;
  return state;
}

std::vector<Prop> PropsOf(const Entry& e) {
  std::vector<Prop> props;
  if (e.hasType) props.push_back(Prop::Long(PR_OBJECT_TYPE, static_cast<LONG>(e.type)));
  if (!e.entryId.empty()) props.push_back(Prop::Binary(PR_ENTRYID, e.entryId));
  if (e.hasDisplay) props.push_back(Prop::Text(PR_DISPLAY_NAME_W, e.name));
  if (!e.email.empty()) props.push_back(Prop::Text(PR_EMAIL_ADDRESS_W, e.email));
  return props;
}

const Entry* ByName(const char16_t* name) {
  for (const Entry& e : S().directory) {
    if (name != nullptr && e.name == name) return &e;
  }
  return nullptr;
}

const Entry* ById(const std::string& id) {
  for (const Entry& e : S().directory) {
    if (!e.entryId.empty() && e.entryId == id) return &e;
  }
  return nullptr;
}

class DistList final : public standin::Counted<IDistList> {
 public:
  explicit DistList(const Entry& entry) : Counted<IDistList>(&S().liveObjects), entry_(entry) {}
  HRESULT SaveChanges(ULONG) override { return MAPI_E_NO_SUPPORT; }
  HRESULT GetProps(LPSPropTagArray, ULONG, ULONG*, LPSPropValue*) override { return MAPI_E_NO_SUPPORT; }
  HRESULT OpenProperty(ULONG, LPCIID, ULONG, ULONG, LPUNKNOWN*) override { return MAPI_E_NO_SUPPORT; }
  HRESULT SetProps(ULONG, LPSPropValue, LPSPropProblemArray*) override { return MAPI_E_NO_SUPPORT; }
  HRESULT GetContentsTable(ULONG flags, LPMAPITABLE* table) override {
    S().calls.Add("DistList.GetContentsTable " + std::to_string(flags));
    std::vector<std::vector<Prop>> rows;
    for (const std::string& id : entry_.members) {
      if (const Entry* member = ById(id)) rows.push_back(PropsOf(*member));
    }
    *table = new standin::RowTable(S().buffers, S().calls, &S().liveObjects, false, std::move(rows));
    return S_OK;
  }

 private:
  Entry entry_;
};

class AddrBook final : public standin::Counted<IAddrBook> {
 public:
  AddrBook() : Counted<IAddrBook>(&S().liveObjects) {}
  HRESULT SaveChanges(ULONG) override { return MAPI_E_NO_SUPPORT; }
  HRESULT GetProps(LPSPropTagArray, ULONG, ULONG*, LPSPropValue*) override { return MAPI_E_NO_SUPPORT; }
  HRESULT OpenProperty(ULONG, LPCIID, ULONG, ULONG, LPUNKNOWN*) override { return MAPI_E_NO_SUPPORT; }
  HRESULT SetProps(ULONG, LPSPropValue, LPSPropProblemArray*) override { return MAPI_E_NO_SUPPORT; }

  HRESULT OpenEntry(ULONG size, LPENTRYID id, LPCIID, ULONG flags, ULONG* type, LPUNKNOWN* object) override {
    ++S().openEntries;
    S().calls.Add("AddrBook.OpenEntry " + standin::Hex(id, size) + " " + std::to_string(flags));
    *object = nullptr;
    const Entry* entry = ById(std::string(reinterpret_cast<const char*>(id), size));
    if (entry == nullptr) return MAPI_E_UNKNOWN_ENTRYID;
    if (entry->type != MAPI_DISTLIST || S().failOpen) return MAPI_E_NO_SUPPORT;
    *type = MAPI_DISTLIST;
    *object = static_cast<IDistList*>(new DistList(*entry));
    return S_OK;
  }

  HRESULT ResolveName(ULONG_PTR ui, ULONG flags, LPSTR title, LPADRLIST list) override {
    S().calls.Add("AddrBook.ResolveName " + std::to_string(ui) + " " + std::to_string(flags) + " " +
                  (title == nullptr ? "(null)" : title) + " " + std::to_string(list == nullptr ? 0 : list->cEntries));
    if (list == nullptr) return MAPI_E_INVALID_PARAMETER;
    for (ULONG i = 0; i < list->cEntries; ++i) {
      ADRENTRY& e = list->aEntries[i];
      if (PpropFindProp(e.rgPropVals, e.cValues, PR_ENTRYID) != nullptr) continue;  // resolved already
      const SPropValue* name = PpropFindProp(e.rgPropVals, e.cValues, PR_DISPLAY_NAME_W);
      const Entry* found = name == nullptr ? nullptr : ByName(name->Value.lpszW);
      if (found == nullptr) return MAPI_E_NOT_FOUND;
      const std::vector<Prop> props = PropsOf(*found);
      if (!S().buffers.Free(e.rgPropVals)) S().calls.Add("AddrBook.ResolveName foreign buffer");
      e.rgPropVals = standin::BuildProps(S().buffers, props);
      e.cValues = static_cast<ULONG>(props.size());
    }
    return S_OK;
  }
};

class WabObject final : public standin::Counted<IWABObject> {
 public:
  WabObject() : Counted<IWABObject>(&S().liveObjects) {}
  HRESULT AllocateBuffer(ULONG size, LPVOID* buffer) override {
    *buffer = S().buffers.Allocate(size);
    return S_OK;
  }
  HRESULT FreeBuffer(LPVOID buffer) override { return S().buffers.Free(buffer) ? S_OK : E_INVALIDARG; }
};

}  // namespace

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

STANDIN_EXPORT HRESULT WABOpen(LPADRBOOK* book, LPWABOBJECT* wab, LPWAB_PARAM param, DWORD reserved) {
  S().calls.Add("WABOpen size=" + std::to_string(param == nullptr ? 0 : param->cbSize) +
                " hwnd=" + std::to_string(param == nullptr ? 0 : reinterpret_cast<uintptr_t>(param->hwnd)) +
                " file=" + (param != nullptr && param->szFileName != nullptr ? param->szFileName : "(null)") +
                " flags=" + standin::TagText(param == nullptr ? 0 : param->ulFlags) +
                " reserved=" + std::to_string(reserved));
  *book = nullptr;
  *wab = nullptr;
  if (param == nullptr || param->cbSize != sizeof(WAB_PARAM)) return MAPI_E_INVALID_PARAMETER;
  *book = new AddrBook;
  *wab = new WabObject;
  return S_OK;
}

STANDIN_EXPORT void StandInWab_Reset() {
  S().directory.clear();
  S().calls.Clear();
  S().buffers.ResetBadFrees();
  S().openEntries = 0;
  S().failOpen = false;
}

// Text arguments are UTF-8; an empty entry ID or e-mail leaves the property out.
STANDIN_EXPORT void StandInWab_AddEntry(const char16_t* name, ULONG type, int hasType, const char* entryIdHex,
                                        int hasDisplay, const char16_t* email, const char* memberIdsHex) {
  Entry e;
  e.name = name;
  e.type = type;
  e.hasType = hasType != 0;
  e.entryId = standin::Unhex(entryIdHex);
  e.hasDisplay = hasDisplay != 0;
  e.email = email == nullptr ? u"" : email;
  // Members are entry IDs in hex, separated by commas.
  std::string ids = memberIdsHex == nullptr ? "" : memberIdsHex;
  for (size_t start = 0; start < ids.size();) {
    size_t end = ids.find(',', start);
    if (end == std::string::npos) end = ids.size();
    e.members.push_back(standin::Unhex(ids.substr(start, end - start).c_str()));
    start = end + 1;
  }
  S().directory.push_back(std::move(e));
}

STANDIN_EXPORT const char* StandInWab_Calls() { return S().calls.Text(); }
STANDIN_EXPORT long StandInWab_OutstandingBuffers() { return S().buffers.Outstanding(); }
STANDIN_EXPORT long StandInWab_LiveObjects() { return S().liveObjects; }
STANDIN_EXPORT int StandInWab_OpenEntryCount() { return S().openEntries; }
