#pragma once
// The Windows services the program calls by name, as an interface each backend implements.
//
// Some names here (HWND_TOPMOST, SWP_*, CLR_INVALID) are macros in <windows.h>: the Win32 backend
// must include platform headers before <windows.h>, never after.

#include "platform/Graphics.h"

namespace platform {

using WindowHandle = struct OpaqueWindow*;
using DeviceContext = struct OpaqueDeviceContext*;

inline const WindowHandle HWND_TOPMOST = reinterpret_cast<WindowHandle>(-1);
inline const WindowHandle HWND_NOTOPMOST = reinterpret_cast<WindowHandle>(-2);
inline constexpr unsigned SWP_NOSIZE = 0x0001;
inline constexpr unsigned SWP_NOMOVE = 0x0002;
inline constexpr unsigned SWP_NOACTIVATE = 0x0010;
inline constexpr TColor CLR_INVALID = 0xFFFFFFFF;
// GetLastError after a GetCursorPos that failed because the pointer is where the backend knows it
// cannot see it, which the backend has told the user about itself. An application's own code, as
// Windows reserves bit 29 for them.
inline constexpr unsigned ERROR_POINTER_UNSEEN = 0x20000001;

class WinApi {
 public:
  virtual ~WinApi() = default;
  virtual bool GetCursorPos(TPoint& point) = 0;
  virtual bool SetCursorPos(int x, int y) = 0;
  // A null window asks for the whole screen.
  virtual DeviceContext GetDC(WindowHandle window) = 0;
  virtual TColor GetPixel(DeviceContext dc, int x, int y) = 0;
  virtual int ReleaseDC(WindowHandle window, DeviceContext dc) = 0;
  virtual bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                            unsigned flags) = 0;
  virtual void Sleep(unsigned milliseconds) = 0;
  virtual unsigned GetLastError() = 0;
  // The system's text for an error code, UTF-8, as the system words it (trailing blanks included).
  virtual std::string SysErrorMessage(unsigned code) = 0;
};

}  // namespace platform
