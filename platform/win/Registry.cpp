#include "platform/win/Registry.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace {

struct Key {
  std::map<std::string, std::string> values;  // by folded value name
};

// An open key is a heap object whose address is the handle.
struct OpenKey {
  std::string path;
};

struct Store {
  std::mutex mutex;
  std::map<std::string, Key> keys;  // by folded full path
  std::set<const OpenKey*> open;
};

Store& TheStore() {
  static Store store;
  return store;
}

std::string Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

std::string Narrow(LPCWSTR wide) {
  std::string text;
  if (wide == nullptr) return text;
  for (; *wide != 0; ++wide) text.push_back(*wide < 0x80 ? static_cast<char>(*wide) : '?');
  return text;
}

const char* RootName(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return "hkcr";
  if (key == HKEY_CURRENT_USER) return "hkcu";
  if (key == HKEY_LOCAL_MACHINE) return "hklm";
  return nullptr;
}

// The folded path of `key` (root or open handle), or false for a bad handle.
// Caller holds the lock.
bool PathOf(const Store& store, HKEY key, std::string* path) {
  if (const char* root = RootName(key)) {
    *path = root;
    return true;
  }
  auto* open = reinterpret_cast<const OpenKey*>(key);
  if (store.open.count(open) == 0) return false;
  *path = open->path;
  return true;
}

std::string Join(const std::string& base, std::string_view sub) {
  std::string path = base;
  std::string folded = Fold(sub);
  size_t start = 0;
  while (start <= folded.size()) {
    size_t end = folded.find('\\', start);
    if (end == std::string::npos) end = folded.size();
    if (end > start) path += "\\" + folded.substr(start, end - start);
    start = end + 1;
  }
  return path;
}

LSTATUS Open(HKEY key, std::string_view subKey, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  std::string base;
  if (!PathOf(store, key, &base)) return ERROR_INVALID_HANDLE;
  std::string path = Join(base, subKey);
  if (store.keys.count(path) == 0) return ERROR_FILE_NOT_FOUND;
  auto* open = new OpenKey{std::move(path)};
  store.open.insert(open);
  *result = reinterpret_cast<HKEY>(open);
  return ERROR_SUCCESS;
}

// Copies the value by the Windows size rules. Caller holds the lock.
LSTATUS Read(const Store& store, const std::string& path, std::string_view valueName, BYTE* data, DWORD* size) {
  auto key = store.keys.find(path);
  if (key == store.keys.end()) return ERROR_FILE_NOT_FOUND;
  auto value = key->second.values.find(Fold(valueName));
  if (value == key->second.values.end()) return ERROR_FILE_NOT_FOUND;
  const std::string& bytes = value->second;
  const DWORD needed = static_cast<DWORD>(bytes.size());
  if (data == nullptr) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, bytes.data(), bytes.size());
  *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM /*access*/, PHKEY result) {
  return Open(key, subKey == nullptr ? "" : subKey, result);
}

LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result) { return Open(key, Narrow(subKey), result); }

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize) {
  if (dataSize == nullptr && data != nullptr) return ERROR_INVALID_PARAMETER;
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  std::string path;
  if (!PathOf(store, key, &path)) return ERROR_INVALID_HANDLE;
  DWORD sizeOnly = 0;
  const LSTATUS status =
      Read(store, path, valueName == nullptr ? "" : valueName, data, dataSize == nullptr ? &sizeOnly : dataSize);
  if (type != nullptr) *type = status == ERROR_FILE_NOT_FOUND ? REG_NONE : REG_SZ;
  return status;
}

LSTATUS RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, PLONG dataSize) {
  if (dataSize == nullptr && data != nullptr) return ERROR_INVALID_PARAMETER;
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  std::string path;
  if (!PathOf(store, key, &path)) return ERROR_INVALID_HANDLE;
  path = Join(path, Narrow(subKey));
  DWORD size = dataSize == nullptr || *dataSize < 0 ? 0 : static_cast<DWORD>(*dataSize);
  const LSTATUS status = Read(store, path, "", reinterpret_cast<BYTE*>(data), &size);
  if (dataSize != nullptr) *dataSize = static_cast<LONG>(size);
  return status;
}

LSTATUS RegCloseKey(HKEY key) {
  if (RootName(key) != nullptr) return ERROR_SUCCESS;
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  auto* open = reinterpret_cast<const OpenKey*>(key);
  if (store.open.erase(open) == 0) return ERROR_INVALID_HANDLE;
  delete open;
  return ERROR_SUCCESS;
}

namespace win {

void SetRegistryKey(HKEY root, std::string_view path) {
  const char* rootName = RootName(root);
  if (rootName == nullptr) return;
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  // Ancestors exist too, so that each level can be opened on its own.
  const std::string full = Join(rootName, path);
  for (size_t end = full.find('\\'); end != std::string::npos; end = full.find('\\', end + 1)) {
    store.keys[full.substr(0, end)];
  }
  store.keys[full];
}

void SetRegistryValue(HKEY root, std::string_view path, std::string_view valueName, std::string bytes) {
  const char* rootName = RootName(root);
  if (rootName == nullptr) return;
  SetRegistryKey(root, path);
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  store.keys[Join(rootName, path)].values[Fold(valueName)] = std::move(bytes);
}

void ClearRegistry() {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  store.keys.clear();
}

std::string WideValue(std::u16string_view text, bool terminate) {
  std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  if (terminate) bytes.append(sizeof(char16_t), '\0');
  return bytes;
}

}  // namespace win
