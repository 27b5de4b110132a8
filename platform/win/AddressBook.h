// The address book library: its open call and its allocator object.
//
// WABOpen gives an address book (an IAddrBook, see Mapi.h) and the library
// object whose AllocateBuffer and FreeBuffer own every buffer the address
// book hands out; both come with one reference each.
#ifndef PLATFORM_WIN_ADDRESSBOOK_H_
#define PLATFORM_WIN_ADDRESSBOOK_H_

#include "platform/win/Mapi.h"

constexpr ULONG WAB_ENABLE_PROFILES = 0x00400000;

struct WAB_PARAM {
  ULONG cbSize;
  HWND hwnd;
  LPSTR szFileName;
  ULONG ulFlags;
  GUID guidPSExt;
};
using LPWAB_PARAM = WAB_PARAM*;

class IWABObject : public IUnknown {
 public:
  virtual HRESULT AllocateBuffer(ULONG size, LPVOID* buffer) = 0;
  virtual HRESULT FreeBuffer(LPVOID buffer) = 0;

 protected:
  ~IWABObject() = default;
};
using LPWABOBJECT = IWABObject*;

using LPWABOPEN = HRESULT (*)(LPADRBOOK* addressBook, LPWABOBJECT* wabObject, LPWAB_PARAM param, DWORD reserved);

#endif  // PLATFORM_WIN_ADDRESSBOOK_H_
