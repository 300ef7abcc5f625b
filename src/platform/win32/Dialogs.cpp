// The colour chooser and the message boxes, owned by the main window.

#include "platform/ColorDialog.h"
#include "platform/win32/Text.h"
#include "platform/win32/Win32Toolkit.h"

#include <commdlg.h>

namespace platform::win32 {

namespace {

// The dialog's library, and the several it pulls in, load when the palette first opens: linked
// at start they would cost every run a quarter of its memory for a dialog it may never show.
using ChooseColorFunction = BOOL(WINAPI*)(CHOOSECOLORW*);

ChooseColorFunction ChooseColorEntry() {
  static const ChooseColorFunction entry = [] {
    const HMODULE library = ::LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) return ChooseColorFunction{};
    // Through the generic function type, which any entry point may be cast to and from.
    return reinterpret_cast<ChooseColorFunction>(
        reinterpret_cast<void (*)()>(::GetProcAddress(library, "ChooseColorW")));
  }();
  return entry;
}

}  // namespace

bool Win32Toolkit::RunColorDialog(ColorDialogRequest& request) {
  const ChooseColorFunction chooseColor = ChooseColorEntry();
  if (!chooseColor) return false;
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
  if (!chooseColor(&dialog)) return false;
  request.Color = dialog.rgbResult;
  for (std::size_t i = 0; i < 16; ++i) request.CustomColors[i] = custom[i];
  return true;
}

void Win32Toolkit::ShowMessageBox(const std::string& caption, const std::string& text, BoxIcon icon) {
  ::MessageBoxW(MainWindow(), Widen(text).c_str(), Widen(caption).c_str(), MB_OK | (icon == BoxIcon::Stop ? MB_ICONSTOP : 0));
}

}  // namespace platform::win32
