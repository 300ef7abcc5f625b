#pragma once
// What screen readers say once, whatever has the focus: UI Automation's notification event, raised
// on the form's window (Windows 10 1709 and later). Where the system has none (older Windows,
// Wine), readers hear the capture through the captured swatch's name, whose change is reported.

#include <string>

#include <windows.h>

namespace platform::win32 {

void Announce(HWND window, const std::string& text);

}  // namespace platform::win32
