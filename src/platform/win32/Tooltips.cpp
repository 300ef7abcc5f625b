/*
 * Keeps the hints and their settings on its own side and makes the tooltip window only when the
 * first mouse message is relayed. Until then, changes are just stored; creation applies the
 * settings and adds a tool for each stored hint. After that, changes go to the window as well.
 */
#include "platform/win32/Tooltips.h"

#include <algorithm>

#include "platform/win32/Text.h"

#include <commctrl.h>

namespace platform::win32 {

namespace {

TOOLINFOW ToolFor(HWND owner, HWND control) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // With this flag uId is a window handle. Without TTF_SUBCLASS the tooltip does not watch the
  // control itself, so it depends on Relay for mouse messages.
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  return tool;
}

}  // namespace

Tooltips::~Tooltips() {
  // The handle may outlive its window, so it is checked before use.
  if (window_ && ::IsWindow(window_)) ::DestroyWindow(window_);
}

void Tooltips::Apply(const HintSettings& settings) {
  settings_ = settings;
  if (window_) ApplySettings();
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
      if (!window_) Create();
      ::SendMessageW(window_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
      break;
    default:
      break;
  }
}

void Tooltips::SetHint(HWND control, const std::string& hint) {
  const auto known = std::find_if(hints_.begin(), hints_.end(), [control](const auto& entry) {
    return entry.first == control;
  });
  // The old entry goes first, so a control has at most one hint. An empty hint stops after this,
  // which makes it the way to remove one.
  if (known != hints_.end()) {
    if (window_) RemoveTool(control);
    hints_.erase(known);
  }
  if (hint.empty()) return;
  hints_.emplace_back(control, Widen(hint));
  if (window_) AddTool(control, hints_.back().second);
}

// TTS_ALWAYSTIP: the window stays on top of others while another program is active, and its
// hints must show then too. The tooltip window has no owner: under Wine, an owned popup stops
// SetWindowPos from making its owner topmost.
void Tooltips::Create() {
  window_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_,
                              nullptr);
  ApplySettings();
  for (auto& [control, text] : hints_) AddTool(control, text);
}

void Tooltips::ApplySettings() {
  ::SendMessageW(window_, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(settings_.Pause, 0));
  ::SendMessageW(window_, TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(settings_.ShortPause, 0));
  ::SendMessageW(window_, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(settings_.HidePause, 0));
  ::SendMessageW(window_, TTM_ACTIVATE, settings_.Show, 0);
}

void Tooltips::AddTool(HWND control, std::wstring& text) {
  TOOLINFOW tool = ToolFor(owner_, control);
  tool.lpszText = text.data();
  ::SendMessageW(window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Tooltips::RemoveTool(HWND control) {
  // Owner and control handle are enough to identify the tool, so no text is needed.
  TOOLINFOW tool = ToolFor(owner_, control);
  ::SendMessageW(window_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace platform::win32
