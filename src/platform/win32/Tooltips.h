#pragma once
// The controls' hints, as one tooltip window of the main window.

#include <string>

#include <windows.h>

namespace platform::win32 {

struct HintSettings {
  bool Show = false;
  int Pause = 500;        // ms before a hint shows
  int ShortPause = 50;    // ms before the next one shows when the pointer moves on
  int HidePause = 2500;   // ms before a shown hint hides
};

class Tooltips {
 public:
  Tooltips(HINSTANCE instance, HWND owner);
  ~Tooltips();
  Tooltips(const Tooltips&) = delete;
  Tooltips& operator=(const Tooltips&) = delete;

  void Apply(const HintSettings& settings);
  // An empty hint removes the control's tooltip.
  void SetHint(HWND control, const std::string& hint);

 private:
  HWND owner_;
  HWND window_;
};

}  // namespace platform::win32
