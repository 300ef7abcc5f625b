#pragma once
// The main window: frame, background, scrolling, activation, closing, timers, and the messages
// its child controls send to it.

#include <memory>
#include <vector>

#include "platform/Form.h"
#include "platform/Peers.h"
#include "platform/win32/Tooltips.h"

#include <windows.h>

namespace platform::win32 {

class NativeTimer;
class Win32Toolkit;

class FormWindow final : public FormPeer {
 public:
  FormWindow(Win32Toolkit& toolkit, TForm& form);
  ~FormWindow() override;
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  // ---- FormPeer ----
  void Update(Property property) override;
  WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(hwnd_); }
  bool Topmost() override;
  void SetFocus() override;
  TPoint ClientOrigin() override;
  TSize ClientSize() override;
  void ScrollExtentChanged() override { UpdateScrollBars(); }
  void Close() override;

  // ---- For the controls and timers ----
  HWND Hwnd() const { return hwnd_; }
  TForm& Form() const { return form_; }
  Win32Toolkit& Toolkit() const { return toolkit_; }
  Tooltips& Hints() { return *tooltips_; }
  // While the window is scrolled, the child windows sit this far up and left of their place.
  TPoint ScrollOffset() const { return scroll_; }
  // Whether the window has shown once, and its controls' windows are made.
  bool Shown() const { return shown_; }
  COLORREF Background() const;
  void AddTimer(NativeTimer& timer) { timers_.push_back(&timer); }
  void RemoveTimer(NativeTimer& timer);
  // Tab and Shift+Tab step through the tab stops in their order; true when `message` was one.
  bool HandleTabKey(const MSG& message);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Show();
  void CreateChildren();
  void ReportBounds();
  void UpdateScrollBars();
  void Scroll(int bar, WORD request);
  void ScrollTo(int x, int y);
  void RepaintBackground();

  Win32Toolkit& toolkit_;
  TForm& form_;
  HWND hwnd_ = nullptr;
  std::unique_ptr<Tooltips> tooltips_;
  std::vector<NativeTimer*> timers_;
  TPoint scroll_;
  TPoint clientOrigin_;
  bool updatingScrollBars_ = false;
  bool shown_ = false;
};

}  // namespace platform::win32
