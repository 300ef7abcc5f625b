#include "platform/win32/LabelWindow.h"

#include "platform/win32/Win32Toolkit.h"

namespace platform::win32 {

namespace {

constexpr UINT kTextFormat = DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS;

}  // namespace

LabelWindow::LabelWindow(FormWindow& form, TLabel& label) : ChildPeer(form, label), label_(label) {
  DefineCustom(L"TLabel", Layer::Under);
}

// The label is as large as its text. The position text changes width on many ticks (a padding
// blank is narrower than a digit): the window is resized only when its size changes, and what
// changes is painted at once rather than left to later paint messages, each a round of server
// requests under Wine. A label on the form's own colour does not even narrow for a shorter text:
// the strip it keeps looks exactly like the form it would uncover.
void LabelWindow::Mirror(Property property) {
  const bool refit = property == Property::Color || property == Property::Transparent;
  if (!hwnd_ || (property != Property::Text && property != Property::Font && !refit)) {
    ChildPeer::Mirror(property);
    return;
  }
  if (property == Property::Text) {
    ::SetWindowTextW(hwnd_, Text().c_str());
    ReportAccessibleChange();
  }
  RECT old;
  ::GetClientRect(hwnd_, &old);
  const TSize size = NativeSize();
  const bool keepsWidth = property == Property::Text && size.Width < old.right && size.Height == old.bottom &&
                          OnFormColour();
  if (size != TSize{old.right, old.bottom} && !keepsWidth) {
    ::MapWindowPoints(hwnd_, form_.Hwnd(), reinterpret_cast<POINT*>(&old), 2);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, size.Width, size.Height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_DEFERERASE);
    // What a smaller label uncovers: the form's surface, and any control under it. Before the
    // window's first paint, that paint is still to come and covers it.
    const RECT now{old.left, old.top, old.left + size.Width, old.top + size.Height};
    const HRGN uncovered = ::CreateRectRgnIndirect(&old);
    const HRGN covered = ::CreateRectRgnIndirect(&now);
    if (::CombineRgn(uncovered, uncovered, covered, RGN_DIFF) != NULLREGION) {
      ::RedrawWindow(form_.Hwnd(), nullptr, uncovered,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | (Painted() ? RDW_UPDATENOW : 0));
    }
    ::DeleteObject(covered);
    ::DeleteObject(uncovered);
  }
  Refresh();
}

bool LabelWindow::OnFormColour() const {
  return label_.Transparent() || Rgb(label_.Color()) == form_.Background();
}

// An empty label keeps the height of one line.
TSize LabelWindow::NativeSize() {
  std::wstring text = Text();
  if (text.empty()) text = L" ";
  const SIZE extent = form_.Toolkit().MeasureText(label_.Font(), text, kTextFormat);
  return {extent.cx, extent.cy};
}

void LabelWindow::Paint(HDC dc, const RECT& client) {
  RECT area = client;
  ::SetDCBrushColor(dc, label_.Transparent() ? form_.Background() : Rgb(label_.Color()));
  ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
  const std::wstring text = Text();
  const HGDIOBJ oldFont = ::SelectObject(dc, Font());
  ::SetTextColor(dc, Rgb(label_.Font().Color));
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, kTextFormat);
  ::SelectObject(dc, oldFont);
}

}  // namespace platform::win32
