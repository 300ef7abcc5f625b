#include "platform/win32/NativeTimer.h"

#include "platform/win32/FormWindow.h"

namespace platform::win32 {

NativeTimer::NativeTimer(FormWindow& form, TTimer& timer) : form_(form), timer_(timer) {
  form_.AddTimer(*this);
  Update();
}

NativeTimer::~NativeTimer() {
  if (form_.Hwnd()) ::KillTimer(form_.Hwnd(), Id());
  form_.RemoveTimer(*this);
}

// Setting a timer that runs already starts its interval again.
void NativeTimer::Update() {
  if (!form_.Hwnd()) return;
  if (timer_.Enabled() && timer_.Interval() > 0) {
    ::SetTimer(form_.Hwnd(), Id(), timer_.Interval(), nullptr);
  } else {
    ::KillTimer(form_.Hwnd(), Id());
  }
}

}  // namespace platform::win32
