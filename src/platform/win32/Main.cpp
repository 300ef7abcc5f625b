// tambrel.exe: the program on the Win32 desktop.

#include <cstdlib>

#include "app/Program.h"
#include "platform/win32/Win32Toolkit.h"

// An exception that nothing catches ends the program at once, as the C++ runtime's own handler
// does after printing the exception's type to the standard error, which a windowed program does
// not have. That handler also brings the runtime's whole name demangler into the exe, about a
// seventh of its size; defining it here keeps the demangler out.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  platform::win32::Win32Toolkit toolkit(instance, showCommand);
  return RunProgram(toolkit);
}
