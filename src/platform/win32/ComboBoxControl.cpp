#include "platform/win32/ComboBoxControl.h"

#include <algorithm>
#include <string>

#include "platform/win32/Text.h"

namespace platform::win32 {

ComboBoxControl::ComboBoxControl(FormWindow& form, TComboBox& list) : ChildPeer(form, list), list_(list) {
  DefineNative(L"COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL, 0);
}

// Made at the size its items need.
void ComboBoxControl::Created() {
  FillItems();
  FitHeights();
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
      Place();
      FitHeights();
      break;
    case Property::ItemIndex:
      ::SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(list_.ItemIndex()), 0);
      break;
    case Property::Text:  // a list's caption is not shown
      break;
    case Property::Bounds:
    case Property::Font:
    case Property::ItemHeight:
      ChildPeer::Mirror(property);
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

// The window's height includes the dropped-down list.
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
// How the field height set turns into a box height differs between implementations (Wine adds
// to it), so the box is measured after each setting, and the setting corrected until it fits.
void ComboBoxControl::FitHeights() {
  ::SendMessageW(hwnd_, CB_SETITEMHEIGHT, 0, list_.ItemHeight());
  int field = static_cast<int>(::SendMessageW(hwnd_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  for (int attempt = 0; attempt < 3; ++attempt) {
    RECT box;
    ::GetWindowRect(hwnd_, &box);
    const int excess = (box.bottom - box.top) - list_.Height();
    if (excess == 0 || field - excess < 1) return;
    field -= excess;
    ::SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

}  // namespace platform::win32
