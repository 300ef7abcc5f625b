#include "platform/win32/LabelWindow.h"

#include "platform/win32/Win32Toolkit.h"

namespace platform::win32 {

namespace {

constexpr UINT kTextFormat = DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS;

}  // namespace

LabelWindow::LabelWindow(FormWindow& form, TLabel& label) : ChildPeer(form, label), label_(label) {
  CreateCustom(L"TLabel", Layer::Under);
}

// The label is as large as its text. The position text changes width on many ticks (a padding
// blank is narrower than a digit), and each move of the window re-erases the form behind it: it
// moves only when its size changes, and otherwise repaints in place.
void LabelWindow::Mirror(Property property) {
  if (!hwnd_ || (property != Property::Text && property != Property::Font)) {
    ChildPeer::Mirror(property);
    return;
  }
  RECT client;
  ::GetClientRect(hwnd_, &client);
  if (NativeSize() == TSize{client.right, client.bottom}) {
    ChildPeer::Mirror(property);
    return;
  }
  if (property == Property::Text) ::SetWindowTextW(hwnd_, Text().c_str());
  Place();  // the system repaints a window whose size changes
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
