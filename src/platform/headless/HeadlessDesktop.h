#pragma once
// A fake desktop for tests: a screen whose pixels you paint, a pointer you place, a clipboard you
// can lock, a colour dialog and message boxes you script, and a clock you advance. Nothing
// blocks: Sleep moves the clock, and the message loop is the test itself.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Toolkit.h"
#include "platform/WinApi.h"

namespace platform {
class TControl;
}  // namespace platform

namespace platform::headless {

struct MessageBoxRecord {
  std::string Caption;
  std::string Text;
  BoxIcon Icon = BoxIcon::None;
};

struct RepaintRecord {
  std::string Control;
  std::string Caption;
};

class HeadlessDesktop final : public Toolkit, public WinApi {
 public:
  // Frame of a sizeable window: the client area starts this far inside the outer bounds.
  static constexpr int FrameSide = 8;
  static constexpr int FrameTop = 31;

  HeadlessDesktop();
  ~HeadlessDesktop() override;
  HeadlessDesktop(const HeadlessDesktop&) = delete;
  HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;

  // ---- The desktop a test sets up ----
  void SetScreenSize(int width, int height) { screen_ = {width, height}; }
  // Pixels are black until painted. Reads off the screen give CLR_INVALID.
  void Paint(int x, int y, TColor color) { pixels_[{x, y}] = color; }
  void Fill(TColor color);
  void PlacePointer(int x, int y) { pointer_ = {x, y}; }
  TPoint Pointer() const { return pointer_; }
  // While false every pointer read fails with ERROR_ACCESS_DENIED (5), or the error given.
  void SetPointerReadable(bool readable, unsigned error = 5) {
    pointerReadable_ = readable;
    pointerError_ = error;
  }
  // Outcomes for the next pointer reads, in order (true = readable); afterwards SetPointerReadable
  // decides again. Lets a test fail the toolkit's read and not the direct one, or the reverse.
  void ScriptPointerReads(std::vector<bool> outcomes) { scriptedReads_ = std::move(outcomes); }
  void SetDecimalSeparator(std::string separator) { decimalSeparator_ = std::move(separator); }
  // A fresh temporary folder, removed with the desktop; the program's file lives in it.
  const std::filesystem::path& Folder() const { return folder_; }
  // While set, every atomic save fails after writing its temporary file.
  void SetSavesFail(bool fail) { savesFail_ = fail; }
  // While set, the window is started minimized: it is activated only by Restore.
  void SetStartMinimized(bool minimized) { startMinimized_ = minimized; }
  // As a window manager with a minimum window height does, the desktop gives a window asked for
  // less (by the program or the user) this height instead. 0: any height is granted.
  void SetMinimumWindowHeight(int height) { minimumHeight_ = height; }
  int GrantedHeight(int asked) const { return std::max(asked, minimumHeight_); }

  // ---- What a test reads ----
  std::optional<std::string> ClipboardText() const { return clipboard_; }
  void PutOnClipboard(std::string text) { clipboard_ = std::move(text); }
  // While locked, another program holds the clipboard open.
  void LockClipboard(bool locked) { clipboardLocked_ = locked; }
  const std::vector<MessageBoxRecord>& MessageBoxes() const { return boxes_; }
  const std::vector<ColorDialogRequest>& ColorDialogs() const { return dialogs_; }
  bool Topmost() const { return topmost_; }
  // The control whose widget last took the focus, as the desktop would show it.
  const TControl* NativeFocus() const { return nativeFocus_; }
  // How often the control's peer was asked to mirror a property change.
  int PeerUpdates(const TControl& control) const;
  int OpenDeviceContexts() const { return openDCs_; }
  int PixelReads() const { return pixelReads_; }
  const std::vector<RepaintRecord>& Repaints() const { return repaints_; }
  const std::vector<unsigned>& Sleeps() const { return sleeps_; }
  bool Terminated() const { return terminated_; }
  std::uint64_t Now() const { return now_; }

  // ---- Scripted answers ----
  // Runs while a message box is open (ticks may be fired from it); the box closes when it returns.
  std::function<void(const MessageBoxRecord&)> OnMessageBox;
  // Answers the colour dialog: edit the request and return true to confirm. Without it, cancel.
  std::function<bool(ColorDialogRequest&)> OnColorDialog;
  // Runs inside every Sleep, before the clock moves on.
  std::function<void(unsigned milliseconds)> OnSleep;

  // ---- The clock and the user ----
  // Moves the clock on, firing every timer that falls due, in order.
  void Advance(unsigned milliseconds);
  void Click(TControl& control);
  void MouseDown(TControl& control);
  // The focus moves as a click would move it.
  void Focus(TControl& control);
  // Tab, or Shift+Tab, pressed in the form.
  void PressTab(TForm& form, bool shift = false);
  // A key pressed in the form, as the window delivers it before the focused control; false when
  // the form had no shortcut for it (the control would then see it).
  bool PressKey(TForm& form, TShortcut key);
  // A key pressed in another program: it reaches the form only if the desktop granted it.
  void PressKeyElsewhere(TShortcut key);
  // While set, the desktop grants no desktop-wide key, as a Wayland desktop without a portal.
  void SetGlobalKeysRefused(bool refused) { globalKeysRefused_ = refused; }
  // What screen readers were asked to say, in order.
  const std::vector<std::string>& Announcements() const { return announcements_; }
  // Types ASCII characters into the focused edit: key-down, then key-press, then insertion of
  // what the filter left. "\r" is Enter and "\b" Backspace.
  void Type(TEdit& edit, std::string_view characters);
  // A paste from the field's context menu: no key events, no filter.
  void Paste(TEdit& edit, const std::string& text);
  void SelectItem(TComboBox& list, int index);
  // The pointer moves to (or a button is released at) a point of the window's own surface.
  void MoveOverForm(TForm& form, int clientX, int clientY);
  void ReleaseOverForm(TForm& form, int clientX, int clientY);
  void ResizeByUser(TForm& form, int width, int height);
  void Restore(TForm& form);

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
  void ApplicationChanged(const TApplication&) override {}
  void RunMessageLoop(TForm& mainForm) override;
  void Terminate() override { terminated_ = true; }
  TSize ScreenSize() override { return screen_; }
  TColor SysColor(int index) override;
  std::string DecimalSeparator() override { return decimalSeparator_; }
  std::string ExePath() override { return (folder_ / "tambrel.exe").string(); }
  std::string SettingsLocation(const std::string& besideProgram) override { return besideProgram; }
  std::string ReadFileBytes(const std::string& path) override;
  bool SaveFileAtomically(const std::string& path, std::string_view bytes) override;
  bool OpenClipboard() override;
  void EmptyClipboard() override { clipboard_.reset(); }
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }
  void CloseClipboard() override { clipboardOpen_ = false; }
  bool GrabGlobalKey(TForm& form, TShortcut key) override;
  void Announce(TForm&, const std::string& text) override { announcements_.push_back(text); }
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

  // Peers report here.
  struct TimerSlot {
    TTimer* Timer;
    std::uint64_t Due;
    std::uint64_t Generation;
  };
  void TimerChanged(TTimer& timer);
  void TimerGone(TTimer& timer);
  void Repainted(const TControl& control);
  void Updated(const TControl& control) { ++peerUpdates_[&control]; }
  void Focused(const TControl& control) { nativeFocus_ = &control; }
  void WindowFocused() { nativeFocus_ = nullptr; }
  void ControlGone(const TControl& control);

 private:
  TSize screen_{1920, 1080};
  std::map<std::pair<int, int>, TColor> pixels_;
  std::optional<TColor> fill_;
  TPoint pointer_;
  bool pointerReadable_ = true;
  unsigned pointerError_ = 5;
  std::vector<bool> scriptedReads_;
  unsigned lastError_ = 0;
  std::string decimalSeparator_ = ".";
  std::filesystem::path folder_;
  bool savesFail_ = false;
  bool startMinimized_ = false;
  int minimumHeight_ = 0;

  std::optional<std::string> clipboard_;
  bool clipboardLocked_ = false;
  bool clipboardOpen_ = false;
  std::vector<MessageBoxRecord> boxes_;
  std::vector<ColorDialogRequest> dialogs_;
  bool topmost_ = false;
  const TControl* nativeFocus_ = nullptr;
  std::map<const TControl*, int> peerUpdates_;
  int openDCs_ = 0;
  int pixelReads_ = 0;
  std::vector<RepaintRecord> repaints_;
  std::vector<unsigned> sleeps_;
  bool terminated_ = false;
  bool globalKeysRefused_ = false;
  std::vector<std::pair<TShortcut, TForm*>> globalKeys_;
  std::vector<std::string> announcements_;

  std::uint64_t now_ = 0;
  std::uint64_t generation_ = 0;
  std::vector<TimerSlot> timers_;
};

}  // namespace platform::headless
