#pragma once
// The controls' hints, as one tooltip window of the main window. The message loop hands it the
// pointer's messages: watching each control by subclassing it would put a few property look-ups
// in front of every message the control receives, paints included.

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
  // A message taken from the queue, for the tooltip to see the pointer move over the controls.
  void Relay(const MSG& message);
  // An empty hint removes the control's tooltip.
  void SetHint(HWND control, const std::string& hint);

 private:
  HWND owner_;
  HWND window_;
};

}  // namespace platform::win32
