#pragma once
// Functions taken from the system's own DLLs at run time, where a newer Windows has them and an
// older one or Wine may not: a missing one stays null, and its caller does without it.

#include <windows.h>

namespace platform::win32 {

// From the system's folder only: a DLL of that name beside the program is not the system's.
HMODULE SystemLibrary(const wchar_t* name);

// `function` from `library`, or left as it was (null) where either is missing.
template <class Function>
void TakeFunction(HMODULE library, const char* name, Function& function) {
  // Through the one function type that converts to any other without a warning.
  if (library) function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(library, name)));
}

}  // namespace platform::win32
