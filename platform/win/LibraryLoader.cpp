#include "platform/win/LibraryLoader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace {

std::u16string FoldCase(std::u16string_view name) {
  std::u16string key(name);
  for (char16_t& unit : key) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
  }
  return key;
}

std::u16string Widen(std::string_view ascii) {
  std::u16string wide;
  for (unsigned char c : ascii) wide.push_back(c);
  return wide;
}

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

struct LibraryMap {
  std::mutex mutex;
  std::map<std::u16string, std::string> entries;
};

LibraryMap& Map() {
  static LibraryMap map;
  return map;
}

// The file map is read afresh on each look-up, so a changed setting takes
// effect without a restart; lookups are rare (one per mail sent).
std::string LookUpInFile(const std::u16string& key) {
  const char* file = std::getenv(win::kLibraryMapVariable);
  // A relative name would read the map from the current folder, and so let
  // whatever lies there choose the libraries.
  if (file == nullptr || *file != '/') return {};
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::string_view entry = Trim(line);
    if (entry.empty() || entry.front() == '#') continue;
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos) continue;
    if (FoldCase(Widen(Trim(entry.substr(0, equals)))) == key) {
      return std::string(Trim(entry.substr(equals + 1)));
    }
  }
  return {};
}

}  // namespace

namespace win {

void MapLibrary(std::u16string_view name, std::string path) {
  std::lock_guard lock(Map().mutex);
  Map().entries[FoldCase(name)] = std::move(path);
}

void UnmapLibrary(std::u16string_view name) {
  std::lock_guard lock(Map().mutex);
  Map().entries.erase(FoldCase(name));
}

void ClearLibraryMap() {
  std::lock_guard lock(Map().mutex);
  Map().entries.clear();
}

std::string MappedLibraryPath(std::u16string_view name) {
  const std::u16string key = FoldCase(name);
  {
    std::lock_guard lock(Map().mutex);
    auto it = Map().entries.find(key);
    if (it != Map().entries.end()) return it->second;
  }
  return LookUpInFile(key);
}

}  // namespace win

HMODULE LoadLibraryW(LPCWSTR name) {
  if (name == nullptr) return nullptr;
  const std::string path = win::MappedLibraryPath(name);
  // A relative path would be resolved against the current folder or the
  // loader's search path, which is what the map exists to rule out.
  if (path.empty() || path.front() != '/') return nullptr;
  return static_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetProcAddress(HMODULE library, LPCSTR procName) {
  if (library == nullptr || procName == nullptr) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(library, procName));
}

BOOL FreeLibrary(HMODULE library) {
  if (library == nullptr) return FALSE;
  return dlclose(library) == 0 ? TRUE : FALSE;
}

namespace FileUtils {

HMODULE LoadLibraryUsingAbsolutePath(LPCWSTR name, int /*directoryChoice*/) { return LoadLibraryW(name); }

}  // namespace FileUtils
