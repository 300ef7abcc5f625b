#pragma once
// The controls' hints, as one tooltip window of the main window. The message loop hands it the
// pointer's messages: watching each control by subclassing it would put a few property look-ups
// in front of every message the control receives, paints included. The tooltip window is made
// when the pointer first comes over the program's windows, not at the start: no hint can show
// before that, and its window and tools cost the start about two hundred server requests under
// Wine.

#include <string>
#include <utility>
#include <vector>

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
  Tooltips(HINSTANCE instance, HWND owner) : instance_(instance), owner_(owner) {}
  ~Tooltips();
  Tooltips(const Tooltips&) = delete;
  Tooltips& operator=(const Tooltips&) = delete;

  void Apply(const HintSettings& settings);
  // A message taken from the queue, for the tooltip to see the pointer move over the controls.
  void Relay(const MSG& message);
  // An empty hint removes the control's tooltip.
  void SetHint(HWND control, const std::string& hint);

 private:
  void Create();
  void ApplySettings();
  void AddTool(HWND control, std::wstring& text);
  void RemoveTool(HWND control);

  HINSTANCE instance_;
  HWND owner_;
  HWND window_ = nullptr;
  HintSettings settings_;
  std::vector<std::pair<HWND, std::wstring>> hints_;
};

}  // namespace platform::win32
