#pragma once
// The Linux desktop through Qt 6 Widgets: a widget for each of the toolkit's objects, and the
// Windows services the program calls by name, mapped onto X11.
//
// A QApplication must exist for as long as the toolkit does.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Toolkit.h"
#include "platform/WinApi.h"
#include "platform/qt/Hints.h"
#include "platform/qt/ScreenPixels.h"
#include "platform/qt/ShortcutKeys.h"

class QWidget;

namespace platform::qt {

class CaretBlink;
class FormWindow;
class SessionEnd;
class WaylandScreen;

class QtToolkit final : public Toolkit, public WinApi {
 public:
  QtToolkit();
  ~QtToolkit() override;
  QtToolkit(const QtToolkit&) = delete;
  QtToolkit& operator=(const QtToolkit&) = delete;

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
  bool GrabGlobalKey(TForm& form, TShortcut key) override;
  void Announce(TForm& form, const std::string& text) override;
  void ApplicationChanged(const TApplication& application) override;
  void RunMessageLoop(TForm& mainForm) override;
  void Terminate() override;
  TSize ScreenSize() override;
  TColor SysColor(int index) override;
  std::string DecimalSeparator() override { return decimalSeparator_; }
  std::string ExePath() override;
  std::string SettingsLocation(const std::string& besideProgram) override;
  std::string ReadFileBytes(const std::string& path) override;
  bool SaveFileAtomically(const std::string& path, std::string_view bytes) override;
  bool OpenClipboard() override;
  void EmptyClipboard() override;
  void SetClipboardText(const std::string& text) override;
  void CloseClipboard() override;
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
  unsigned GetLastError() override { return lastError_; }
  std::string SysErrorMessage(unsigned code) override;

  // ---- For the widgets ----
  void FormGone(const FormWindow& form);

 private:
  // Owner of the dialogs and boxes: the first form, as the main window.
  QWidget* MainWindow() const;

  std::string decimalSeparator_;
  Hints hints_;
  ScreenPixels pixels_;
  // Only in a Wayland session, where XWayland alone reads neither the pointer nor the pixels.
  std::unique_ptr<WaylandScreen> wayland_;
  std::unique_ptr<SessionEnd> sessionEnd_;
  // Only on X11: on Wayland the caret never blinks.
  std::unique_ptr<CaretBlink> caretBlink_;
  GlobalKeys globalKeys_;
  FormWindow* mainForm_ = nullptr;
  unsigned lastError_ = 0;
  // What the open clipboard will hold once closed: set in one step, as X11 owns a selection.
  std::optional<std::string> clipboardText_;
};

}  // namespace platform::qt
