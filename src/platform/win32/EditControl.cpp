#include "platform/win32/EditControl.h"

#include <cstdint>
#include <string>

#include "platform/win32/Text.h"

namespace platform::win32 {

EditControl::EditControl(FormWindow& form, TEdit& edit) : ChildPeer(form, edit), edit_(edit) {
  DefineNative(L"EDIT", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
}

EditControl::~EditControl() {
  if (hwnd_) ::DestroyWindow(hwnd_);
}

void EditControl::SelectAll() {
  if (hwnd_) ::SendMessageW(hwnd_, EM_SETSEL, 0, -1);
}

void EditControl::CopyToClipboard() {
  if (hwnd_) ::SendMessageW(hwnd_, WM_COPY, 0, 0);
}

void EditControl::Command(WORD code) {
  if (code != EN_CHANGE || settingText_) return;
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()))));
  edit_.CaptionChangedNatively(Narrow(text));
}

// As when the program sets the text: the caret after it.
void EditControl::Created() { CaretToEnd(); }

void EditControl::CaretToEnd() {
  const int end = ::GetWindowTextLengthW(hwnd_);
  ::SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(end), end);
  ::SendMessageW(hwnd_, EM_SCROLLCARET, 0, 0);
}

void EditControl::Mirror(Property property) {
  if (!hwnd_) return;
  switch (property) {
    case Property::Text: {
      // The program's own text: no change report back, and the caret goes to its end.
      settingText_ = true;
      ::SetWindowTextW(hwnd_, Text().c_str());
      settingText_ = false;
      CaretToEnd();
      break;
    }
    default:
      ChildPeer::Mirror(property);
      break;
  }
}

LRESULT EditControl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR: {
      const char16_t key = edit_.KeyPress(static_cast<char16_t>(wParam));
      // An Enter that the filter lets through would make a single-line field beep.
      if (key == u'\0' || key == u'\r') return 0;
      return Default(message, key, lParam);
    }
    case WM_KEYDOWN: {
      const std::uint16_t key = edit_.KeyDown(static_cast<std::uint16_t>(wParam));
      if (key == 0) return 0;
      return Default(message, key, lParam);
    }
    default:
      return ChildPeer::OnMessage(message, wParam, lParam);
  }
}

}  // namespace platform::win32
