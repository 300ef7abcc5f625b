#pragma once
// The real desktop: native windows for the toolkit's objects, and the Windows services the program
// calls by name.

#include <memory>
#include <string>
#include <string_view>

#include "platform/Toolkit.h"
#include "platform/WinApi.h"
#include "platform/win32/Fonts.h"
#include "platform/win32/Keys.h"
#include "platform/win32/Tooltips.h"

#include <windows.h>

namespace platform::win32 {

class FormWindow;

class Win32Toolkit final : public Toolkit, public WinApi {
 public:
  // `showCommand` is what the shell asked for the first window (wWinMain's nCmdShow).
  Win32Toolkit(HINSTANCE instance, int showCommand);
  ~Win32Toolkit() override;
  Win32Toolkit(const Win32Toolkit&) = delete;
  Win32Toolkit& operator=(const Win32Toolkit&) = delete;

  // ---- Toolkit ----
  WinApi& Api() override { return *this; }
  std::unique_ptr<FormPeer> CreatePeer(TForm& form) override;
  std::unique_ptr<ControlPeer> CreatePeer(TLabel& label) override;
  std::unique_ptr<ControlPeer> CreatePeer(TPanel& panel) override;
  std::unique_ptr<EditPeer> CreatePeer(TEdit& edit) override;
  std::unique_ptr<ControlPeer> CreatePeer(TComboBox& list) override;
  std::unique_ptr<ControlPeer> CreatePeer(TSpeedButton& button) override;
  std::unique_ptr<ControlPeer> CreatePeer(TImage& image) override;
  std::unique_ptr<TimerPeer> CreatePeer(TTimer& timer) override;
  void ApplicationChanged(const TApplication& application) override;
  void RunMessageLoop(TForm& mainForm) override;
  void Terminate() override;
  TSize ScreenSize() override;
  TColor SysColor(int index) override;
  std::string DecimalSeparator() override { return decimalSeparator_; }
  std::string ExePath() override;
  std::string SettingsLocation(const std::string& besideProgram) override { return besideProgram; }
  std::string ReadFileBytes(const std::string& path) override;
  bool SaveFileAtomically(const std::string& path, std::string_view bytes) override;
  bool OpenClipboard() override;
  void EmptyClipboard() override;
  void SetClipboardText(const std::string& text) override;
  void CloseClipboard() override;
  bool GrabGlobalKey(TForm& form, TShortcut key) override { return keys_.Grab(form, key); }
  void Announce(TForm& form, const std::string& text) override;
  bool RunColorDialog(ColorDialogRequest& request) override;
  void ShowMessageBox(const std::string& caption, const std::string& text, BoxIcon icon) override;

  // ---- WinApi ----
  bool GetCursorPos(TPoint& point) override;
  bool SetCursorPos(int x, int y) override;
  DeviceContext GetDC(WindowHandle window) override;
  TColor GetPixel(DeviceContext dc, int x, int y) override;
  int ReleaseDC(WindowHandle window, DeviceContext dc) override;
  bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                    unsigned flags) override;
  void Sleep(unsigned milliseconds) override;
  unsigned GetLastError() override;
  std::string SysErrorMessage(unsigned code) override;

  // ---- For the native windows ----
  HINSTANCE Instance() const { return instance_; }
  HFONT Font(const TFont& font) { return fonts_.Get(font); }
  SIZE MeasureText(const TFont& font, const std::wstring& text, UINT format) {
    return fonts_.Measure(fonts_.Get(font), text, format);
  }
  const HintSettings& Hints() const { return hints_; }
  // The show command for a window's first showing; a window without a maximise box opens normal.
  int FirstShowCommand() const;
  void FormGone(const FormWindow& form);

 private:
  // Owner of the dialogs and of the clipboard: the first form, as the main window.
  HWND MainWindow() const;

  HINSTANCE instance_;
  int showCommand_;
  std::string decimalSeparator_;
  FontCache fonts_;
  HintSettings hints_;
  FormWindow* mainForm_ = nullptr;
  Keys keys_;
};

}  // namespace platform::win32
