// The Windows services the program calls by name.

#include "platform/WinApi.h"

namespace {

// The portable names, taken before <windows.h> makes macros of the same names.
const platform::WindowHandle kTopmost = platform::HWND_TOPMOST;
const platform::WindowHandle kNotTopmost = platform::HWND_NOTOPMOST;
constexpr unsigned kNoSize = platform::SWP_NOSIZE;
constexpr unsigned kNoMove = platform::SWP_NOMOVE;
constexpr unsigned kNoActivate = platform::SWP_NOACTIVATE;

}  // namespace

#include "platform/win32/Text.h"
#include "platform/win32/Win32Toolkit.h"

namespace platform::win32 {

namespace {

HWND Native(WindowHandle window) { return reinterpret_cast<HWND>(window); }
HDC Native(DeviceContext dc) { return reinterpret_cast<HDC>(dc); }

}  // namespace

bool Win32Toolkit::GetCursorPos(TPoint& point) {
  POINT native;
  if (!::GetCursorPos(&native)) return false;
  point = {native.x, native.y};
  return true;
}

bool Win32Toolkit::SetCursorPos(int x, int y) { return ::SetCursorPos(x, y) != FALSE; }

DeviceContext Win32Toolkit::GetDC(WindowHandle window) {
  return reinterpret_cast<DeviceContext>(::GetDC(Native(window)));
}

TColor Win32Toolkit::GetPixel(DeviceContext dc, int x, int y) { return ::GetPixel(Native(dc), x, y); }

int Win32Toolkit::ReleaseDC(WindowHandle window, DeviceContext dc) { return ::ReleaseDC(Native(window), Native(dc)); }

bool Win32Toolkit::SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                                unsigned flags) {
  HWND after = Native(insertAfter);
  if (insertAfter == kTopmost) after = HWND_TOPMOST;
  if (insertAfter == kNotTopmost) after = HWND_NOTOPMOST;
  UINT native = 0;
  if (flags & kNoSize) native |= SWP_NOSIZE;
  if (flags & kNoMove) native |= SWP_NOMOVE;
  if (flags & kNoActivate) native |= SWP_NOACTIVATE;
  // A window that is not shown yet is not activated by this: its first activation comes when it
  // shows, and runs the form's activate handler then.
  if (!::IsWindowVisible(Native(window))) native |= SWP_NOACTIVATE;
  return ::SetWindowPos(Native(window), after, x, y, cx, cy, native) != FALSE;
}

void Win32Toolkit::Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

unsigned Win32Toolkit::GetLastError() { return ::GetLastError(); }

std::string Win32Toolkit::SysErrorMessage(unsigned code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length ? Narrow({buffer, length}) : std::string();
  ::LocalFree(buffer);
  return text;
}

}  // namespace platform::win32
