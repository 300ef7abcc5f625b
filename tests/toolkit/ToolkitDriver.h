#pragma once
// What the toolkit's conformance tests need from a backend besides the toolkit itself: a way to
// show a window and let time pass with the message loop running, native input, and what the
// desktop shows. One implementation per backend, linked into that backend's test program.

#include <functional>
#include <memory>
#include <string>

#include "platform/Toolkit.h"

namespace platform {
class TControl;
class TForm;
}  // namespace platform

struct ModalBox {
  std::string Caption;
  std::string Text;
  bool StopIcon = false;
};

class ToolkitDriver {
 public:
  virtual ~ToolkitDriver() = default;
  virtual platform::Toolkit& Desktop() = 0;
  // Shows the form and returns once it is the active window.
  virtual void Show(platform::TForm& form) = 0;
  // Lets this much time pass while the message loop dispatches events.
  virtual void Wait(unsigned milliseconds) = 0;
  // Another window of the desktop becomes the active one, then the form again.
  virtual void SwitchAwayAndBack(platform::TForm& form) = 0;
  // Tab, or Shift+Tab, as the keyboard delivers it to the focused widget.
  virtual void PressTab(platform::TForm& form, bool shift) = 0;
  // The control whose native widget has the keyboard focus, or null.
  virtual const platform::TControl* NativeFocus(platform::TForm& form) = 0;
  // How many changes the control's native widget has been given so far.
  virtual int NativeChanges(const platform::TControl& control) = 0;
  // Whether the desktop keeps the window above the others.
  virtual bool Topmost(platform::TForm& form) = 0;
  // Runs `inside` when the next message box or dialog is open, then closes it (OK for a box,
  // Cancel for a dialog).
  virtual void WhileModal(std::function<void(const ModalBox& box)> inside) = 0;
};

std::unique_ptr<ToolkitDriver> CreateDriver();
