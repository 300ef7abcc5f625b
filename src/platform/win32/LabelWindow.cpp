#include "platform/win32/LabelWindow.h"

namespace platform::win32 {

namespace {

constexpr UINT kTextFormat = DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS;

}  // namespace

LabelWindow::LabelWindow(FormWindow& form, TLabel& label) : ChildPeer(form, label), label_(label) {
  CreateCustom(L"TLabel", Layer::Under);
}

void LabelWindow::Mirror(Property property) {
  ChildPeer::Mirror(property);
  if (property == Property::Text || property == Property::Font) Place();
}

// An empty label keeps the height of one line.
TSize LabelWindow::NativeSize() {
  std::wstring text = Text();
  if (text.empty()) text = L" ";
  const HDC dc = ::GetDC(hwnd_);
  const HGDIOBJ oldFont = ::SelectObject(dc, Font());
  RECT extent{};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent, kTextFormat | DT_CALCRECT);
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(hwnd_, dc);
  return {extent.right, extent.bottom};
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
