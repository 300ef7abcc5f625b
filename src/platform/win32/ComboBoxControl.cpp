#include "platform/win32/ComboBoxControl.h"

#include <algorithm>
#include <string>

#include "platform/win32/Text.h"

namespace platform::win32 {

ComboBoxControl::ComboBoxControl(FormWindow& form, TComboBox& list) : ChildPeer(form, list), list_(list) {
  DefineNative(L"COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL, 0);
}

// Sized before it is filled: the items then fit the open list, and no scroll bar comes and goes.
void ComboBoxControl::Created() {
  FitHeights();
  FillItems();
}

ComboBoxControl::~ComboBoxControl() {
  if (hwnd_) ::DestroyWindow(hwnd_);
}

void ComboBoxControl::Command(WORD code) {
  if (code != CBN_SELCHANGE) return;
  list_.SelectedNatively(static_cast<int>(::SendMessageW(hwnd_, CB_GETCURSEL, 0, 0)));
}

void ComboBoxControl::DrawItem(const DRAWITEMSTRUCT& item) {
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const COLORREF back = selected ? ::GetSysColor(COLOR_HIGHLIGHT) : Rgb(list_.Color());
  const COLORREF fore = selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : Rgb(list_.Font().Color);
  RECT area = item.rcItem;
  ::SetDCBrushColor(item.hDC, back);
  ::FillRect(item.hDC, &area, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
  const int index = static_cast<int>(item.itemID);
  if (index >= 0 && index < static_cast<int>(list_.Items().size())) {
    const std::wstring text = Widen(list_.Items()[static_cast<std::size_t>(index)]);
    const HGDIOBJ oldFont = ::SelectObject(item.hDC, Font());
    ::SetTextColor(item.hDC, fore);
    ::SetBkMode(item.hDC, TRANSPARENT);
    area.left += 2;
    ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &area,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(item.hDC, oldFont);
  }
  if (item.itemState & ODS_FOCUS) ::DrawFocusRect(item.hDC, &item.rcItem);
}

void ComboBoxControl::Mirror(Property property) {
  if (!hwnd_) return;
  switch (property) {
    case Property::Items:
      FillItems();
      FitHeights();
      break;
    case Property::ItemIndex:
      ::SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(list_.ItemIndex()), 0);
      break;
    case Property::Text:  // a list's caption is not shown
      break;
    case Property::Bounds:
      FitHeights();
      ::InvalidateRect(hwnd_, nullptr, TRUE);
      break;
    case Property::Font:  // a new font resets the field's height
      ChildPeer::Mirror(property);
      FitHeights();
      break;
    case Property::ItemHeight:
      FitHeights();
      break;
    default:
      ChildPeer::Mirror(property);
      break;
  }
}

LRESULT ComboBoxControl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The drop-down part asks its combo box for its colours.
  if (message == WM_CTLCOLORLISTBOX) return reinterpret_cast<LRESULT>(ControlColor(reinterpret_cast<HDC>(wParam)));
  return ChildPeer::OnMessage(message, wParam, lParam);
}

// The window's height includes the open list: its items and its frame.
TSize ComboBoxControl::NativeSize() {
  const int items = std::max<int>(1, static_cast<int>(list_.Items().size()));
  return {list_.Width(), list_.Height() + items * list_.ItemHeight() + 2};
}

void ComboBoxControl::FillItems() {
  ::SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : list_.Items()) {
    ::SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
  }
  ::SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(list_.ItemIndex()), 0);
}

// The closed box is as high as the control: the selection field takes what its frame leaves.
// The first guess leaves the 6 pixels that Wine's frame takes; where a visual style's frame
// differs, the box is measured after each setting and the field corrected until it fits. The box
// then takes its full height once, which sets the open list's to what lies below the closed box.
void ComboBoxControl::FitHeights() {
  ::SendMessageW(hwnd_, CB_SETITEMHEIGHT, 0, list_.ItemHeight());
  int field = list_.Height() - 6;
  for (int attempt = 0; attempt < 3 && field >= 1; ++attempt) {
    ::SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    RECT box;
    ::GetWindowRect(hwnd_, &box);
    const int excess = (box.bottom - box.top) - list_.Height();
    if (excess == 0) break;
    field -= excess;
  }
  Place();
}

}  // namespace platform::win32
