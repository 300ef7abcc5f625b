#pragma once
// What screen readers read of a control's window through Microsoft Active Accessibility: the
// window's standard object, with the control's own name, role, description, value, state and
// default action, as the control set gives them on every backend (see TControl).
//
// oleacc is loaded at the first request, not at start: most runs never make one, and the program
// starts and idles without it.

#include <string>

#include "platform/Control.h"

#include <windows.h>

namespace platform::win32 {

class AccessibleObject {
 public:
  AccessibleObject() = default;
  // Screen readers may hold the object longer than the control lives: it then answers that it is
  // gone.
  ~AccessibleObject();
  AccessibleObject(const AccessibleObject&) = delete;
  AccessibleObject& operator=(const AccessibleObject&) = delete;

  // The answer to WM_GETOBJECT for the window's client area, made at the first request; 0, the
  // system's own answer, when oleacc cannot be had.
  LRESULT Answer(HWND window, TControl& control, WPARAM wParam);

  // Tells the readers that listen what changed of the name, value or pressed state, if anything.
  void Changed(HWND window, const TControl& control);

  // What the window receives when a screen reader presses the control: the press is the window's
  // to perform, once the reader has had its answer, since a click handler may open a dialog.
  static constexpr UINT kPressMessage = WM_APP + 1;

 private:
  class Object;
  Object* object_ = nullptr;
  // As last reported.
  std::string name_, value_;
  bool checked_ = false;
};

}  // namespace platform::win32
