/*
 * Loads a DLL by its full path in the system directory, so the loader's search order plays no
 * part.
 */
#include "platform/win32/SystemLibrary.h"

#include <cstddef>
#include <cwchar>

namespace platform::win32 {

HMODULE SystemLibrary(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
  const std::size_t nameLength = std::wcslen(name);
  // The 1 counts the backslash; >= keeps room for the terminating null.
  if (length == 0 || length + 1 + nameLength >= MAX_PATH) return nullptr;
  path[length] = L'\\';
  std::wmemcpy(path + length + 1, name, nameLength + 1);
  return ::LoadLibraryW(path);
}

}  // namespace platform::win32
