/*
 * Draws the panel from the outside in, bevel, border gap and then caption, and offers each message
 * to the click tracking before the shared child window handling.
 */
#include "platform/win32/PanelWindow.h"

namespace platform::win32 {

PanelWindow::PanelWindow(FormWindow& form, TPanel& panel) : ChildPeer(form, panel), panel_(panel) {
  DefineCustom(L"TPanel", Layer::Over);
}

// A click never takes the focus from the field that has it.
LRESULT PanelWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (TrackClick(message, lParam)) return 0;
  return ChildPeer::OnMessage(message, wParam, lParam);
}

void PanelWindow::Paint(HDC dc, const RECT& client) {
  // Shrinks step by step to the caption's space: the thin bevel takes 1 pixel a side, then the
  // border width. A 100 by 40 client with border width 2 leaves 94 by 34.
  RECT area = client;
  ::SetDCBrushColor(dc, Rgb(panel_.Color()));
  ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
  ::DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  ::InflateRect(&area, -panel_.BorderWidth(), -panel_.BorderWidth());
  const std::wstring caption = Text();
  if (caption.empty()) return;
  const HGDIOBJ oldFont = ::SelectObject(dc, Font());
  ::SetTextColor(dc, Rgb(panel_.Font().Color));
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &area,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  ::SelectObject(dc, oldFont);
}

}  // namespace platform::win32
