#pragma once
// A raised picture button that never takes the focus: it goes down while pressed, and clicks
// when released over it.

#include "platform/Peers.h"
#include "platform/SpeedButton.h"
#include "platform/win32/ChildWindow.h"
#include "platform/win32/Picture.h"

namespace platform::win32 {

class SpeedButtonWindow final : public ChildPeer<ControlPeer> {
 public:
  SpeedButtonWindow(FormWindow& form, TSpeedButton& button);

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc, const RECT& client) override;
  void PressedChanged() override { ::InvalidateRect(hwnd_, nullptr, FALSE); }

  Picture glyph_;
};

}  // namespace platform::win32
