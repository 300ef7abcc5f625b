#include "platform/win32/AtomicFile.h"

#include <algorithm>

#include "platform/win32/Text.h"
#include "platform/win32/Win32Toolkit.h"

namespace platform::win32 {

namespace {

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// ReplaceFileW would keep the old file's attributes too, but it is no single step: it moves the
// old file aside before moving the new one in, and a process killed in between leaves no settings
// file at all. The access rights are not copied: under Wine the round trip through a security
// descriptor widens them (a 0600 file came back 0770), so the new file takes the folder's.
constexpr DWORD kCarriedAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

std::string ReadWholeFile(const std::wstring& path) {
  std::string bytes;
  const HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  ::CloseHandle(file);
  return bytes;
}

bool SaveAtomically(const std::wstring& path, std::string_view bytes) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // Windows refuses to replace a read-only file, Wine does not: the user's choice holds on both.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  const std::wstring temporary = path + L".tmp";
  // A temporary file left by a save that was cut short is overwritten; creating over one that
  // already carries the hidden or system attribute would be refused.
  ::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool written = WriteAll(file, bytes) && ::FlushFileBuffers(file);
  const bool closed = ::CloseHandle(file) != FALSE;
  if (written && closed) {
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kCarriedAttributes))
      ::SetFileAttributesW(temporary.c_str(), attributes & kCarriedAttributes);
    // One rename: whenever the process stops, the file is the old one or the new one.
    if (::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
  }
  ::DeleteFileW(temporary.c_str());
  return false;
}

std::string Win32Toolkit::ReadFileBytes(const std::string& path) { return ReadWholeFile(Widen(path)); }

bool Win32Toolkit::SaveFileAtomically(const std::string& path, std::string_view bytes) {
  return SaveAtomically(Widen(path), bytes);
}

}  // namespace platform::win32
