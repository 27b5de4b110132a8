// The window calls, over a recording desktop.
//
// There are no windows here. The desktop stand-in knows which window is in
// front, which thread owns each window and which windows are minimised; it
// can be told to refuse AttachThreadInput. Every call is appended to a log
// ("SetForegroundWindow 0x10", "AttachThreadInput 7 8 1", ...) so that a
// caller's sequence of calls can be checked.
#ifndef PLATFORM_WIN_WINDOWS_H_
#define PLATFORM_WIN_WINDOWS_H_

#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

constexpr int SW_SHOW = 5;
constexpr int SW_RESTORE = 9;

HWND GetForegroundWindow();
// The thread that owns `window` (0 for an unknown window); its process in *processId.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL doAttach);
BOOL SetForegroundWindow(HWND window);
BOOL IsIconic(HWND window);
BOOL ShowWindow(HWND window, int command);

namespace win {

// A window handle made from a number, for the stand-in's windows.
inline HWND WindowHandle(uintptr_t id) { return reinterpret_cast<HWND>(id); }

struct DesktopWindow {
  DWORD thread = 0;
  bool iconic = false;
};

// Resets the desktop: no windows, nothing in front, attaching allowed, empty log.
void ResetDesktop();
void AddWindow(HWND window, DesktopWindow properties);
void SetForeground(HWND window);
void SetAttachThreadInputResult(BOOL result);
const std::vector<std::string>& DesktopCalls();

}  // namespace win

#endif  // PLATFORM_WIN_WINDOWS_H_
