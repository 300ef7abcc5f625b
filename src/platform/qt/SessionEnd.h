#pragma once
// The end of the session, as Linux announces it: the session manager asks the program to save,
// the system sends SIGTERM (at log-off, shutdown or `kill`), or SIGHUP when the terminal or the
// session it ran in goes away. Each saves as a log-off does on Windows; a signal then ends the
// program. A lost X server (on Wayland, the compositor or XWayland gone) makes Qt end the program
// at once with exit(1): it saves then too, from the exit, as the controls keep their values.

#include <functional>
#include <memory>

#include <QMetaObject>

class QSocketNotifier;

namespace platform::qt {

class SessionEnd {
 public:
  // `ending` runs on the user-interface thread; after a signal the application quits next.
  explicit SessionEnd(std::function<void()> ending);
  ~SessionEnd();
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

 private:
  std::function<void()> ending_;
  QMetaObject::Connection saveRequest_;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace platform::qt
