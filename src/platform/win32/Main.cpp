// tambrel.exe: the program on the Win32 desktop.

#include "app/Program.h"
#include "platform/win32/Win32Toolkit.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  platform::win32::Win32Toolkit toolkit(instance, showCommand);
  return RunProgram(toolkit);
}
