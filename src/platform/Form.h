#pragma once
// A top-level window holding controls. Sizes are outer sizes, frame and title bar included.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Peers.h"
#include "platform/Shortcut.h"

namespace platform {

class TApplication;
class TControl;

class TForm {
 public:
  TForm(TApplication& application, std::string name);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  TApplication& Application() const { return application_; }
  const std::string& Name() const { return name_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
  void SetTop(int top) { SetBounds(left_, top, width_, height_); }
  void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
  void SetBounds(int left, int top, int width, int height);
  TSize ClientSize() const;

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);

  bool Visible() const { return visible_; }
  void Show();
  // Asks the window to close, as its close button does.
  void Close();

  WindowHandle Handle() const;
  TPoint ScreenToClient(TPoint screen) const;

  TControl* ActiveControl() const { return active_; }
  // Moves the focus at once: the old control's OnExit, then the new one's OnEnter, have run when
  // this returns. Giving the focus to the control that has it does nothing.
  void FocusControl(TControl& control);
  const std::vector<TControl*>& Controls() const { return controls_; }
  // Gives the focus to the next visible tab stop in tab order, or the previous one, wrapping
  // around; with no tab stop focused, to the first or the last.
  void SelectNext(bool backwards);
  // Right and bottom edge of the visible controls, in client coordinates.
  TSize ScrollExtent() const;
  // The controls as a reader walks them: rows from top to bottom, each from left to right. A row
  // is the topmost control left and those whose middle lies beside it.
  std::vector<TControl*> ReadingOrder() const;

  // A key that runs `action` wherever the focus is in the window, before the control with the
  // focus sees it.
  void AddShortcut(TShortcut key, std::function<void()> action);
  // The same, and from every other program too where the desktop grants the key; false where
  // it does not.
  bool AddGlobalShortcut(TShortcut key, std::function<void()> action);
  // Has screen readers say `text` once, the focus staying where it is.
  void Announce(const std::string& text);

  std::function<void()> OnActivate;
  std::function<void()> OnClose;
  // The user logs off or Windows shuts down while the window is open.
  std::function<void()> OnEndSession;
  std::function<void(int x, int y)> OnMouseMove;
  std::function<void(int x, int y)> OnMouseUp;

  // Backend side. Native events enter here, through the application's default error handling.
  // The window became the active one. The first activation alone runs OnActivate, and a window
  // that is minimised then is activated for the user only once it is restored. Every activation
  // gives the focus back to the active control.
  void Activated();
  void Deactivated() { nativeActive_ = false; }
  void MinimizedNatively(bool minimized);
  // The window itself received the keyboard focus (after a dialog, or from the window manager):
  // the active control takes it back.
  void RestoreFocus();
  // Tab or Shift+Tab was pressed in the window; the form chooses where the focus goes.
  void TabPressed(bool backwards);
  // The window is closing: OnClose runs, then the application ends.
  void Closing();
  // The session ends: OnEndSession runs once, however often the system asks.
  void EndingSession();
  void MouseMove(int x, int y);
  void MouseUp(int x, int y);
  // A key pressed while the window has the focus: true when it was a shortcut, which has run,
  // and the control with the focus must not see it.
  bool KeyPressed(TShortcut key);
  bool HasShortcut(TShortcut key) const;
  // A key granted to the form by the desktop was pressed, in whatever program.
  void GlobalKeyPressed(TShortcut key);
  // The user moved or sized the window.
  void BoundsChangedNatively(int left, int top, int width, int height);
  // The native focus went to this control (null: to none of the window's controls).
  void FocusChangedNatively(TControl* control);
  FormPeer* Peer() const { return peer_.get(); }

 private:
  friend class TControl;
  void Register(TControl& control) { controls_.push_back(&control); }
  void Unregister(TControl& control);
  void ControlLaidOut();
  void MoveFocus(TControl* control);
  // The active control goes away: the window keeps the focus itself.
  void DropFocus();

  TApplication& application_;
  std::string name_;
  std::string caption_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TColor color_ = clBtnFace;
  TFont font_;
  bool visible_ = false;
  bool activated_ = false;
  bool nativeActive_ = false;
  bool minimized_ = false;
  bool sessionEnded_ = false;
  TControl* active_ = nullptr;
  std::vector<TControl*> controls_;
  std::vector<std::pair<TShortcut, std::function<void()>>> shortcuts_;
  std::unique_ptr<FormPeer> peer_;
};

}  // namespace platform
