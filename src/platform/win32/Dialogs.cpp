// The colour chooser and the message boxes, owned by the main window.

#include "platform/ColorDialog.h"
#include "platform/win32/Text.h"
#include "platform/win32/Win32Toolkit.h"

#include <commdlg.h>

namespace platform::win32 {

namespace {

// The main window stays above other windows, except while one of its own dialogs is open: the
// dialog must show in front of it.
class TopmostSuspended {
 public:
  explicit TopmostSuspended(HWND window)
      : window_(window), topmost_(window && (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
    if (topmost_) ::SetWindowPos(window_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ~TopmostSuspended() {
    if (topmost_ && ::IsWindow(window_)) {
      ::SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  TopmostSuspended(const TopmostSuspended&) = delete;
  TopmostSuspended& operator=(const TopmostSuspended&) = delete;

 private:
  HWND window_;
  bool topmost_;
};

}  // namespace

bool Win32Toolkit::RunColorDialog(ColorDialogRequest& request) {
  COLORREF custom[16];
  for (std::size_t i = 0; i < 16; ++i) custom[i] = request.CustomColors[i];
  CHOOSECOLORW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = MainWindow();
  dialog.rgbResult = request.Color;
  dialog.lpCustColors = custom;
  dialog.Flags = CC_RGBINIT;
  if (request.Options & cdFullOpen) dialog.Flags |= CC_FULLOPEN;
  if (request.Options & cdShowHelp) dialog.Flags |= CC_SHOWHELP;
  if (request.Options & cdAnyColor) dialog.Flags |= CC_ANYCOLOR;
  const TopmostSuspended suspended(dialog.hwndOwner);
  if (!::ChooseColorW(&dialog)) return false;
  request.Color = dialog.rgbResult;
  for (std::size_t i = 0; i < 16; ++i) request.CustomColors[i] = custom[i];
  return true;
}

void Win32Toolkit::ShowMessageBox(const std::string& caption, const std::string& text, BoxIcon icon) {
  const HWND owner = MainWindow();
  const TopmostSuspended suspended(owner);
  ::MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | (icon == BoxIcon::Stop ? MB_ICONSTOP : 0));
}

}  // namespace platform::win32
