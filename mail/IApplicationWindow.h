// The host interface 0x112 of the application: its main window, which the
// mail senders use as the parent of the mail client's dialogs.
#ifndef MAIL_IAPPLICATIONWINDOW_H_
#define MAIL_IAPPLICATIONWINDOW_H_

#include "platform/host/Unknown.h"
#include "platform/win/WinTypes.h"

constexpr InterfaceID IID_IAPPLICATIONWINDOW = 0x112;

class IApplicationWindow : public IQzUnknown {
 public:
  // Null while the application shows no main window.
  virtual HWND GetMainWindowHandle() = 0;

 protected:
  ~IApplicationWindow() = default;
};

#endif  // MAIL_IAPPLICATIONWINDOW_H_
