#include "platform/win/Windows.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace {

struct Desktop {
  std::recursive_mutex mutex;
  std::map<HWND, win::DesktopWindow> windows;
  HWND foreground = nullptr;
  BOOL attachResult = TRUE;
  std::vector<std::string> calls;
};

Desktop& TheDesktop() {
  static Desktop desktop;
  return desktop;
}

std::string Hex(HWND window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
  return text;
}

}  // namespace

HWND GetForegroundWindow() {
  Desktop& d = TheDesktop();
  std::lock_guard lock(d.mutex);
  d.calls.push_back("GetForegroundWindow");
  return d.foreground;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  Desktop& d = TheDesktop();
  std::lock_guard lock(d.mutex);
  d.calls.push_back("GetWindowThreadProcessId " + Hex(window));
  auto it = d.windows.find(window);
  const DWORD thread = it == d.windows.end() ? 0 : it->second.thread;
  if (processId != nullptr) *processId = thread == 0 ? 0 : 1;
  return thread;
}

BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL doAttach) {
  Desktop& d = TheDesktop();
  std::lock_guard lock(d.mutex);
  d.calls.push_back("AttachThreadInput " + std::to_string(attach) + " " + std::to_string(attachTo) + " " +
                    std::to_string(doAttach));
  return d.attachResult;
}

BOOL SetForegroundWindow(HWND window) {
  Desktop& d = TheDesktop();
  std::lock_guard lock(d.mutex);
  d.calls.push_back("SetForegroundWindow " + Hex(window));
  if (d.windows.count(window) == 0) return FALSE;
  d.foreground = window;
  return TRUE;
}

BOOL IsIconic(HWND window) {
  Desktop& d = TheDesktop();
  std::lock_guard lock(d.mutex);
  d.calls.push_back("IsIconic " + Hex(window));
  auto it = d.windows.find(window);
  return it != d.windows.end() && it->second.iconic ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
  Desktop& d = TheDesktop();
  std::lock_guard lock(d.mutex);
  d.calls.push_back("ShowWindow " + Hex(window) + " " + std::to_string(command));
  auto it = d.windows.find(window);
  if (it == d.windows.end()) return FALSE;
  const bool wasVisible = !it->second.iconic;
  if (command == SW_RESTORE) it->second.iconic = false;
  return wasVisible ? TRUE : FALSE;
}

namespace win {

void ResetDesktop() {
  Desktop& d = TheDesktop();
  std::lock_guard lock(d.mutex);
  d.windows.clear();
  d.foreground = nullptr;
  d.attachResult = TRUE;
  d.calls.clear();
}

void AddWindow(HWND window, DesktopWindow properties) {
  Desktop& d = TheDesktop();
  std::lock_guard lock(d.mutex);
  d.windows[window] = properties;
}

void SetForeground(HWND window) {
  Desktop& d = TheDesktop();
  std::lock_guard lock(d.mutex);
  d.foreground = window;
}

void SetAttachThreadInputResult(BOOL result) {
  Desktop& d = TheDesktop();
  std::lock_guard lock(d.mutex);
  d.attachResult = result;
}

const std::vector<std::string>& DesktopCalls() { return TheDesktop().calls; }

}  // namespace win
