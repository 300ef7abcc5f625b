/*
 * Draws a push button frame with a centred glyph over it, both following the pressed state, which
 * asks for a repaint when it changes.
 */
#include "platform/win32/SpeedButtonWindow.h"

#include "platform/win32/Win32Toolkit.h"

namespace platform::win32 {

SpeedButtonWindow::SpeedButtonWindow(FormWindow& form, TSpeedButton& button)
    : ChildPeer(form, button), glyph_(form.Toolkit().Instance(), button.Glyph()) {
  DefineCustom(L"TSpeedButton", Layer::Under);
}

LRESULT SpeedButtonWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (TrackClick(message, lParam)) return 0;
  return ChildPeer::OnMessage(message, wParam, lParam);
}

void SpeedButtonWindow::Paint(HDC dc, const RECT& client) {
  RECT face = client;
  ::DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (Pressed() ? DFCS_PUSHED : 0));
  const SIZE size = glyph_.Size();
  // The glyph moves with the pushed frame: 16 wide in a client of 30, its left is 7, or 8 while
  // pressed.
  const int shift = Pressed() ? 1 : 0;
  const int left = (client.right - size.cx) / 2 + shift;
  const int top = (client.bottom - size.cy) / 2 + shift;
  glyph_.Draw(dc, RECT{left, top, left + size.cx, top + size.cy});
}

}  // namespace platform::win32
