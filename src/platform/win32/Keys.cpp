#include "platform/win32/Keys.h"

namespace platform::win32 {

namespace {

unsigned HeldShift() {
  unsigned shift = ssNone;
  if (::GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (::GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  if (::GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  return shift;
}

UINT HotKeyModifiers(unsigned shift) {
  UINT modifiers = MOD_NOREPEAT;
  if (shift & ssShift) modifiers |= MOD_SHIFT;
  if (shift & ssAlt) modifiers |= MOD_ALT;
  if (shift & ssCtrl) modifiers |= MOD_CONTROL;
  return modifiers;
}

constexpr LPARAM kRepeated = 1 << 30;

}  // namespace

Keys::~Keys() {
  for (int id = 0; id < static_cast<int>(grabbed_.size()); ++id) ::UnregisterHotKey(nullptr, id + 1);
}

// Posted to the thread, not to a window, so that it needs none yet.
bool Keys::Grab(TForm& form, TShortcut key) {
  const int id = static_cast<int>(grabbed_.size()) + 1;
  if (!::RegisterHotKey(nullptr, id, HotKeyModifiers(key.Shift), key.Key)) return false;
  grabbed_.push_back({&form, key});
  return true;
}

// Alt with a key comes as a system key; a key held down repeats, but one press is one action,
// as one click is.
bool Keys::Deliver(TForm& form, HWND formWindow, const MSG& message) {
  if (message.message == WM_HOTKEY && !message.hwnd) {
    const auto id = static_cast<std::size_t>(message.wParam);
    if (id < 1 || id > grabbed_.size()) return false;
    grabbed_[id - 1].Form->GlobalKeyPressed(grabbed_[id - 1].Key);
    return true;
  }
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  if (!formWindow || (message.hwnd != formWindow && !::IsChild(formWindow, message.hwnd))) return false;
  const TShortcut pressed{static_cast<std::uint16_t>(message.wParam), HeldShift()};
  const bool taken = (message.lParam & kRepeated) ? form.HasShortcut(pressed) : form.KeyPressed(pressed);
  // The window's default handling must still see Alt go down with another key, or letting Alt
  // go opens the system menu; it makes no character of it.
  if (taken && message.message == WM_SYSKEYDOWN) {
    ::DefWindowProcW(formWindow, message.message, message.wParam, message.lParam);
  }
  return taken;
}

}  // namespace platform::win32
