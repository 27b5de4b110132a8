// The registry calls, over an in-process store.
//
// There is no registry here. The store starts empty; the stand-in host (or a
// test) fills it with SetRegistryValue. Key paths are compared without regard
// to ASCII case and use '\' between components; only the predefined root
// keys serve as roots. A value is a byte string kept exactly as given, so a
// text value may be stored with or without its terminating NUL. The query
// calls follow the Windows size rules: sizes are in bytes, a buffer that is
// too small gives ERROR_MORE_DATA with the needed size, a null buffer asks
// for the size only.
#ifndef PLATFORM_WIN_REGISTRY_H_
#define PLATFORM_WIN_REGISTRY_H_

#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"

using REGSAM = DWORD;
using LSTATUS = LONG;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

constexpr LSTATUS ERROR_SUCCESS = 0;
constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
constexpr LSTATUS ERROR_MORE_DATA = 234;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_READ = 0x20019;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
// `valueName` null or "" is the key's default value.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
// Reads the default value of `subKey` below `key` (null: `key` itself);
// `dataSize` is in bytes.
LSTATUS RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, PLONG dataSize);
LSTATUS RegCloseKey(HKEY key);

namespace win {

// Stores `bytes` as value `valueName` ("" for the default value) of the key
// `path` below `root`, creating the key. Wide text goes in as its UTF-16
// bytes (see WideValue).
void SetRegistryValue(HKEY root, std::string_view path, std::string_view valueName, std::string bytes);
void SetRegistryKey(HKEY root, std::string_view path);
void ClearRegistry();

// The bytes of `text` as stored for a wide value, with a terminating NUL
// unless `terminate` is false.
std::string WideValue(std::u16string_view text, bool terminate = true);

}  // namespace win

#endif  // PLATFORM_WIN_REGISTRY_H_
