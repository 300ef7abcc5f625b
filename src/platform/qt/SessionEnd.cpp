#include "platform/qt/SessionEnd.h"

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

namespace platform::qt {

namespace {

// The system's end (SIGTERM) and the terminal's or session's going away (SIGHUP).
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP};

// The signal handler may only write to the pipe; the event loop reads it.
int signalPipe = -1;

void OnTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(signalPipe, &byte, 1);
}

// Set while the program runs: an exit that comes before the application has returned is Qt's
// answer to a broken X connection. The save needs no display; the form reads its own values.
const std::function<void()>* endingAtExit = nullptr;

void OnExit() {
  if (endingAtExit) (*endingAtExit)();
}

}  // namespace

SessionEnd::SessionEnd(std::function<void()> ending) : ending_(std::move(ending)) {
  static const bool registered = std::atexit(OnExit) == 0;
  if (registered) endingAtExit = &ending_;
  saveRequest_ = QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, [this](QSessionManager&) { ending_(); });
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char byte;
    while (::read(pipe_[0], &byte, 1) > 0) {
    }
    ending_();
    QCoreApplication::exit(0);
  });
  signalPipe = pipe_[1];
  struct sigaction action{};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kEndingSignals) {
    struct sigaction old{};
    // Started by nohup, which ignores SIGHUP so that the program outlives its terminal: it still does.
    if (signal == SIGHUP && ::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

SessionEnd::~SessionEnd() {
  endingAtExit = nullptr;
  QObject::disconnect(saveRequest_);
  if (pipe_[0] < 0) return;
  for (const int signal : kEndingSignals) {
    struct sigaction current{};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == OnTerminate) std::signal(signal, SIG_DFL);
  }
  signalPipe = -1;
  notifier_.reset();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

}  // namespace platform::qt
