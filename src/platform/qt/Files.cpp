// The program's file, its settings file's place, and reading and replacing a file whole, so that
// a failed write never leaves it half written.

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include "platform/qt/QtToolkit.h"

namespace platform::qt {

namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(file, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool SyncFolder(const std::string& folder) {
  const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return false;
  const bool synced = ::fsync(handle) == 0;
  ::close(handle);
  return synced;
}

// The folder of the user's settings: $XDG_CONFIG_HOME when it is an absolute path, as the base
// directory rules want, else ~/.config.
std::string ConfigHome() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] ? home : "") + "/.config";
}

bool MakeFolder(const std::string& folder) { return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST; }

}  // namespace

std::string QtToolkit::ExePath() { return QCoreApplication::applicationFilePath().toStdString(); }

// A copy whose folder the user may write to, or that brings its settings file with it, is used
// where it lies, as on Windows. An installed one keeps its settings with the user's.
std::string QtToolkit::SettingsLocation(const std::string& besideProgram) {
  struct stat info{};
  const bool fileExists = ::stat(besideProgram.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  if (fileExists || ::access(FolderOf(besideProgram).c_str(), W_OK) == 0) return besideProgram;
  const std::string config = ConfigHome();
  const std::string folder = config + "/tambrel";
  MakeFolder(config);
  MakeFolder(folder);
  return folder + "/tambrel.ini";
}

std::string QtToolkit::ReadFileBytes(const std::string& path) {
  std::string bytes;
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t read = ::read(file, buffer, sizeof buffer);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(read));
  }
  ::close(file);
  return bytes;
}

// The temporary file is a new file of our own, never one found in its place (which another user
// of a shared folder could have linked anywhere), and it takes the old file's permissions.
bool QtToolkit::SaveFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp";
  ::unlink(temporary.c_str());
  const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0) return false;
  struct stat old{};
  bool written = ::stat(path.c_str(), &old) != 0 || ::fchmod(file, old.st_mode & 07777) == 0;
  written = written && WriteAll(file, bytes) && ::fsync(file) == 0;
  const bool closed = ::close(file) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The new content is in place; the folder's own record of the rename follows it to the disk.
  SyncFolder(FolderOf(path));
  return true;
}

}  // namespace platform::qt
