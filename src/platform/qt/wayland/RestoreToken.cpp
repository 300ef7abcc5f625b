#include "platform/qt/wayland/RestoreToken.h"

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/qt/UserFolders.h"

namespace platform::qt {

namespace {

// Far more than a portal's token; a longer file is not one.
constexpr std::size_t kMaxTokenBytes = 256;

bool IsTokenText(const std::string& text) {
  if (text.empty() || text.size() > kMaxTokenBytes) return false;
  for (const char c : text) {
    if (c <= ' ' || c > '~') return false;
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
  return IsTokenText(text) ? text : std::string();
}

bool SaveRestoreToken(Toolkit& toolkit, const std::string& path, const std::string& token) {
  if (!IsTokenText(token)) return false;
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

}  // namespace platform::qt
