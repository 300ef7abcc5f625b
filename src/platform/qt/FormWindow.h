#pragma once
// The main window: a top-level window that scrolls the surface its controls sit on, with its
// frame, stay-on-top state, activation, focus, Tab keys, pointer reports and closing.

#include <memory>
#include <optional>

#include <QMargins>
#include <QRect>

#include "platform/Form.h"
#include "platform/Peers.h"

class QColor;
class QWidget;

namespace platform::qt {

class QtToolkit;

class FormWindow final : public FormPeer {
 public:
  FormWindow(QtToolkit& toolkit, TForm& form);
  ~FormWindow() override;
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  static FormWindow* FromHandle(WindowHandle handle) { return reinterpret_cast<FormWindow*>(handle); }
  // Lets assistive technologies see the window as a frame, not as the scroll area it also is.
  static void InstallAccessibility();

  // ---- FormPeer ----
  void Update(Property property) override;
  WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(this); }
  bool Topmost() override;
  TPoint ClientOrigin() override;
  TSize ClientSize() override;
  void ScrollExtentChanged() override;
  void SetFocus() override;
  void Close() override;

  // ---- For the toolkit and the controls ----
  TForm& Form() const { return form_; }
  QWidget* Window() const;
  // The controls' parent: it scrolls under the window when that is smaller than the controls.
  QWidget* Surface() const;
  QColor Background() const;
  void SetTopmost(bool topmost);
  // Moves or sizes the window as SetWindowPos asks, in outer terms.
  void MoveTo(int left, int top);
  void Resize(int width, int height);

 private:
  class TopLevel;
  class ControlSurface;
  class TabKeys;
  class BlockedClose;
  // The window became the active one.
  void Activated();
  // The pointer rests where the window now lies.
  void PointerResting();
  // Maximised or full screen.
  bool Zoomed() const;
  // Minimised, maximised, full screen or none of these, as the window manager made it.
  void StateChanged();
  // Learns the window manager's frame before the first map, where it can tell it.
  void AskFrame();
  // The window manager's frame as the form counts it, in the program's pixels.
  QMargins Frame() const;
  // Places the window at the form's outer bounds, less the frame the window manager draws.
  void ApplyBounds();
  // The window moved or changed size: a new frame is taken into account, anything else was the
  // user's doing (or the window manager's) and goes back to the form.
  void GeometryChanged();
  void RepaintBackground();

  QtToolkit& toolkit_;
  TForm& form_;
  std::unique_ptr<TopLevel> window_;
  ControlSurface* surface_;  // owned by the window
  std::unique_ptr<TabKeys> tabKeys_;
  std::unique_ptr<BlockedClose> blockedClose_;
  QMargins frame_;
  // The form's bounds and the window manager's frame from before it maximised the window.
  std::optional<QRect> restoreBounds_;
  QMargins restoreFrame_;
  // The maximised window's frame, while Qt still holds it after the restore.
  std::optional<QMargins> zoomedFrame_;
  bool activated_ = false;
};

}  // namespace platform::qt
