#pragma once
// What every control's native window shares: creation, placement under the form's scrolling,
// visibility, window text, hint, font and colours, focus reports, and the messages the form
// receives on its behalf. The window is made when the form first shows, from the control as it
// stands then: the start sets each control's bounds, caption, font and hint one after the other,
// and each of those changes to a window would be another round of server requests under Wine.

#include "platform/Control.h"
#include "platform/Graphics.h"
#include "platform/Peers.h"
#include "platform/win32/Accessible.h"
#include "platform/win32/FormWindow.h"

#include <windows.h>

namespace platform::win32 {

class ChildWindow {
 public:
  ChildWindow(FormWindow& form, TControl& control) : form_(form), control_(control) {}
  virtual ~ChildWindow();
  ChildWindow(const ChildWindow&) = delete;
  ChildWindow& operator=(const ChildWindow&) = delete;

  // The control behind one of the form's child windows, or null.
  static ChildWindow* From(HWND window);
  static ChildWindow* Of(const TControl& control);
  HWND Hwnd() const { return hwnd_; }
  // Makes the window, at the bottom of its siblings. The form calls it for each control as it
  // first shows; a control made later makes its window at once.
  void Create();
  // Whether the window goes over the windowed controls, rather than under them.
  bool Over() const { return layer_ == Layer::Over; }

  // Sent to the form, about this child.
  virtual void Command(WORD) {}
  // A system control's colours: its font's colour on its own background colour.
  HBRUSH ControlColor(HDC dc);
  virtual void DrawItem(const DRAWITEMSTRUCT&) {}
  // True when the form's colour shows behind it, so that it repaints with the form.
  virtual bool ShowsFormBackground() const { return false; }
  // Moves the window where the control is, less the form's scrolling.
  void Place();

 protected:
  // Where a control's window lies among its siblings: the labels and pictures under the
  // windowed controls (panels, fields, lists) wherever they overlap.
  enum class Layer { Under, Over };
  // A window class of our own, named after the control kind, painted by Paint.
  void DefineCustom(const wchar_t* className, Layer layer);
  // A system control, subclassed so that OnMessage sees its messages first.
  void DefineNative(const wchar_t* className, DWORD style, DWORD exStyle);
  // The window has just been made: what it takes from the control beyond its place, text,
  // visibility, font and hint.
  virtual void Created() {}

  virtual void Mirror(Property property);
  // What screen readers read of it may have changed: they are told what did.
  void ReportAccessibleChange() { accessible_.Changed(hwnd_, control_); }
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void Paint(HDC, const RECT&) {}
  virtual TSize NativeSize() { return {control_.Width(), control_.Height()}; }
  // Shows a change of the control's look.
  void Refresh();
  void RepaintNow();
  void TakeFocus();
  // Whether a custom window has had its first paint; until then a whole paint is to come.
  bool Painted() const { return painted_; }

  // A custom control's click: the button goes down and comes up inside it. True once handled.
  bool TrackClick(UINT message, LPARAM lParam);
  bool Pressed() const { return pressed_; }
  virtual void PressedChanged() {}

  COLORREF Rgb(TColor color) const;
  HFONT Font() const;
  std::wstring Text() const;

  FormWindow& form_;
  TControl& control_;
  HWND hwnd_ = nullptr;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void SetPressed(bool pressed);

  const wchar_t* className_ = nullptr;
  DWORD style_ = 0;
  DWORD exStyle_ = 0;
  Layer layer_ = Layer::Under;
  bool native_ = false;
  bool painted_ = false;  // a custom window's first paint is done
  WNDPROC nativeProc_ = nullptr;  // a system control's own procedure
  HBRUSH brush_ = nullptr;  // a system control's background, made at its first paint in a colour
  bool pressed_ = false;
  bool tracking_ = false;
  AccessibleObject accessible_;  // made at a screen reader's first request
};

// A ChildWindow as the peer the toolkit asks for.
template <class Peer>
class ChildPeer : public Peer, public ChildWindow {
 public:
  using ChildWindow::ChildWindow;
  void Update(Property property) override { Mirror(property); }
  void Repaint() override { RepaintNow(); }
  void SetFocus() override { TakeFocus(); }
};

}  // namespace platform::win32
