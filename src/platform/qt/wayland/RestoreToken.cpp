#include "platform/qt/wayland/RestoreToken.h"

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/qt/UserFolders.h"

namespace platform::qt {

namespace {

// The portal refuses any other form with an error rather than showing its dialog, so a file of
// another form would make every start fail.
bool IsUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (dash ? c != '-' : !hex) return false;
  }
  return true;
}

}  // namespace

std::string RestoreTokenPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/tambrel/screencast-token";
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.local/state/tambrel/screencast-token";
}

// Read as the settings file is: only a regular file, without blocking or following a link.
std::string ReadRestoreToken(Toolkit& toolkit, const std::string& path) {
  std::string text = toolkit.ReadFileBytes(path);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return IsUuid(text) ? text : std::string();
}

bool SaveRestoreToken(Toolkit& toolkit, const std::string& path, const std::string& token) {
  if (!IsUuid(token)) return false;
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0 || !MakeFolders(path.substr(0, slash))) return false;
  // The atomic replacement gives the new file the old one's mode: make that mode 0600 first, on
  // an empty file of our own when there is none yet.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (file < 0) return false;
  struct stat info {};
  const bool own = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && ::fchmod(file, 0600) == 0;
  ::close(file);
  return own && toolkit.SaveFileAtomically(path, token + "\n");
}

// Only a regular file or a link is removed, never what a link points to.
void ForgetRestoreToken(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) ::unlink(path.c_str());
}

}  // namespace platform::qt
