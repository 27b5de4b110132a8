// Library loading, over dlopen.
//
// A Windows program loads a system library by name and lets the loader search
// for it, which also searches the current and the program's folder. Here a
// library is found only through a name map: a name (compared without regard
// to ASCII case) maps to the absolute path of a shared object. Entries come
// from MapLibrary, or from the file named by the environment variable
// ZEB_DLL_MAP (an absolute path), one "NAME=/absolute/path.so" per line ('#'
// starts a comment). An unmapped name, a mapping to a relative path, or a map
// file named by a relative path, loads nothing.
//
// The handle returned owns one dlopen reference; FreeLibrary gives it back.
#ifndef PLATFORM_WIN_LIBRARYLOADER_H_
#define PLATFORM_WIN_LIBRARYLOADER_H_

#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"

HMODULE LoadLibraryW(LPCWSTR name);
FARPROC GetProcAddress(HMODULE library, LPCSTR procName);
BOOL FreeLibrary(HMODULE library);

namespace FileUtils {
// The host's loader of system libraries; `directoryChoice` 0 is the system
// folder, which here is the name map as well.
HMODULE LoadLibraryUsingAbsolutePath(LPCWSTR name, int directoryChoice);
}  // namespace FileUtils

namespace win {

inline constexpr const char* kLibraryMapVariable = "ZEB_DLL_MAP";

// Maps `name` to the shared object at `path` (replacing an earlier mapping).
void MapLibrary(std::u16string_view name, std::string path);
void UnmapLibrary(std::u16string_view name);
// Forgets every mapping made by MapLibrary; the file map is read on each load.
void ClearLibraryMap();

// The path `name` maps to, or empty.
std::string MappedLibraryPath(std::u16string_view name);

}  // namespace win

#endif  // PLATFORM_WIN_LIBRARYLOADER_H_
