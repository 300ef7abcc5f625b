#pragma once
// Reading a file whole, and replacing its content in one step so that a failed or interrupted
// write never leaves it half written. Free functions, so the end-to-end probe runs the very same
// save.

#include <string>
#include <string_view>

namespace platform::win32 {

// The file's bytes up to its end or a read error; none when it cannot be opened.
std::string ReadWholeFile(const std::wstring& path);

// Writes `bytes` to `path`.tmp, flushes it, gives it the file's attributes (hidden, system), then
// renames it over the file in one step. A read-only file is not replaced. On failure the old
// file stays whole, the temporary file is removed, and false is returned.
bool SaveAtomically(const std::wstring& path, std::string_view bytes);

}  // namespace platform::win32
