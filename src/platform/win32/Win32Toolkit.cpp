#include "platform/win32/Win32Toolkit.h"

#include "platform/Application.h"
#include "platform/ComboBox.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/Panel.h"
#include "platform/SpeedButton.h"
#include "platform/Timer.h"
#include "platform/win32/Announcement.h"
#include "platform/win32/ComboBoxControl.h"
#include "platform/win32/EditControl.h"
#include "platform/win32/FormWindow.h"
#include "platform/win32/ImageWindow.h"
#include "platform/win32/LabelWindow.h"
#include "platform/win32/NativeTimer.h"
#include "platform/win32/PanelWindow.h"
#include "platform/win32/SpeedButtonWindow.h"
#include "platform/win32/Text.h"

#include <commctrl.h>

namespace platform::win32 {

namespace {

FormWindow& WindowOf(const TForm& form) { return static_cast<FormWindow&>(*form.Peer()); }

// Read once: the program formats with it on every tick.
std::string UserDecimalSeparator() {
  wchar_t separator[8] = {};
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) <= 1) return ".";
  return Narrow(separator);
}

}  // namespace

Win32Toolkit::Win32Toolkit(HINSTANCE instance, int showCommand)
    : instance_(instance), showCommand_(showCommand), decimalSeparator_(UserDecimalSeparator()) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&controls);
}

Win32Toolkit::~Win32Toolkit() = default;

std::unique_ptr<FormPeer> Win32Toolkit::CreatePeer(TForm& form) {
  auto window = std::make_unique<FormWindow>(*this, form);
  if (!mainForm_) mainForm_ = window.get();
  return window;
}

std::unique_ptr<ControlPeer> Win32Toolkit::CreatePeer(TLabel& label) {
  return std::make_unique<LabelWindow>(WindowOf(label.Owner()), label);
}

std::unique_ptr<ControlPeer> Win32Toolkit::CreatePeer(TPanel& panel) {
  return std::make_unique<PanelWindow>(WindowOf(panel.Owner()), panel);
}

std::unique_ptr<ControlPeer> Win32Toolkit::CreatePeer(TComboBox& list) {
  return std::make_unique<ComboBoxControl>(WindowOf(list.Owner()), list);
}

std::unique_ptr<ControlPeer> Win32Toolkit::CreatePeer(TSpeedButton& button) {
  return std::make_unique<SpeedButtonWindow>(WindowOf(button.Owner()), button);
}

std::unique_ptr<ControlPeer> Win32Toolkit::CreatePeer(TImage& image) {
  return std::make_unique<ImageWindow>(WindowOf(image.Owner()), image);
}

std::unique_ptr<EditPeer> Win32Toolkit::CreatePeer(TEdit& edit) {
  return std::make_unique<EditControl>(WindowOf(edit.Owner()), edit);
}

std::unique_ptr<TimerPeer> Win32Toolkit::CreatePeer(TTimer& timer) {
  return std::make_unique<NativeTimer>(WindowOf(timer.Owner()), timer);
}

void Win32Toolkit::ApplicationChanged(const TApplication& application) {
  hints_ = {application.ShowHint(), application.HintPause(), application.HintShortPause(),
            application.HintHidePause()};
  if (mainForm_) mainForm_->Hints().Apply(hints_);
}

void Win32Toolkit::RunMessageLoop(TForm& mainForm) {
  FormWindow& window = WindowOf(mainForm);
  mainForm.Show();
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.HandleTabKey(message) || keys_.Deliver(mainForm, window.Hwnd(), message)) continue;
    window.Hints().Relay(message);
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void Win32Toolkit::Announce(TForm& form, const std::string& text) { win32::Announce(WindowOf(form).Hwnd(), text); }

void Win32Toolkit::Terminate() { ::PostQuitMessage(0); }

int Win32Toolkit::FirstShowCommand() const {
  switch (showCommand_) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      return showCommand_;
    default:
      return SW_SHOWNORMAL;
  }
}

void Win32Toolkit::FormGone(const FormWindow& form) {
  if (mainForm_ == &form) mainForm_ = nullptr;
}

HWND Win32Toolkit::MainWindow() const { return mainForm_ ? mainForm_->Hwnd() : nullptr; }

TSize Win32Toolkit::ScreenSize() { return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }

TColor Win32Toolkit::SysColor(int index) { return ::GetSysColor(index); }

std::string Win32Toolkit::ExePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace platform::win32
