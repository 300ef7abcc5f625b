#include "platform/win32/Tooltips.h"

#include "platform/win32/Text.h"

#include <commctrl.h>

namespace platform::win32 {

namespace {

TOOLINFOW ToolFor(HWND owner, HWND control) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  return tool;
}

}  // namespace

// TTS_ALWAYSTIP: the window stays on top of others while another program is active, and its
// hints must show then too. The tooltip window has no owner: under Wine, an owned popup stops
// SetWindowPos from making its owner topmost.
Tooltips::Tooltips(HINSTANCE instance, HWND owner)
    : owner_(owner),
      window_(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                                nullptr)) {}

Tooltips::~Tooltips() {
  if (::IsWindow(window_)) ::DestroyWindow(window_);
}

void Tooltips::Apply(const HintSettings& settings) {
  ::SendMessageW(window_, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(settings.Pause, 0));
  ::SendMessageW(window_, TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(settings.ShortPause, 0));
  ::SendMessageW(window_, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(settings.HidePause, 0));
  ::SendMessageW(window_, TTM_ACTIVATE, settings.Show, 0);
}

void Tooltips::Relay(const MSG& message) {
  switch (message.message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      ::SendMessageW(window_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
      break;
    default:
      break;
  }
}

void Tooltips::SetHint(HWND control, const std::string& hint) {
  TOOLINFOW tool = ToolFor(owner_, control);
  ::SendMessageW(window_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  if (hint.empty()) return;
  std::wstring text = Widen(hint);
  tool.lpszText = text.data();
  ::SendMessageW(window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace platform::win32
