// The colour chooser and the message boxes, owned by the main window.

#include "platform/ColorDialog.h"
#include "platform/win32/Text.h"
#include "platform/win32/Win32Toolkit.h"

#include <commdlg.h>

namespace platform::win32 {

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
  if (!::ChooseColorW(&dialog)) return false;
  request.Color = dialog.rgbResult;
  for (std::size_t i = 0; i < 16; ++i) request.CustomColors[i] = custom[i];
  return true;
}

void Win32Toolkit::ShowMessageBox(const std::string& caption, const std::string& text, BoxIcon icon) {
  ::MessageBoxW(MainWindow(), Widen(text).c_str(), Widen(caption).c_str(), MB_OK | (icon == BoxIcon::Stop ? MB_ICONSTOP : 0));
}

}  // namespace platform::win32
