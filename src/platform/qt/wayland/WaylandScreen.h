#pragma once
// The pointer and the screen's pixels on a Wayland desktop, where XWayland sees neither outside
// its own windows: the desktop's screen-cast portal shares each monitor as a PipeWire stream
// whose buffers carry the pointer's place beside the picture (which does not show the pointer).
//
// Asking the portal starts with the first read, so that nothing of it costs the start; until the
// streams deliver, the reads say so and the caller keeps to what XWayland gives. A sharing that
// ends starts again at the next read, on the saved permission, and so does one that failed once
// the portal or PipeWire comes back: each failure is told once, and never asks the user twice.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "platform/Toolkit.h"
#include "platform/qt/wayland/ScreenCastStreams.h"

class QDBusServiceWatcher;
class QFileSystemWatcher;

namespace platform::qt {

class FormWindow;

class WaylandScreen {
 public:
  // WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland.
  static bool IsWaylandSession();

  // The owner is the window the desktop's sharing dialog belongs to.
  WaylandScreen(Toolkit& toolkit, std::function<FormWindow*()> owner);
  ~WaylandScreen();
  WaylandScreen(const WaylandScreen&) = delete;
  WaylandScreen& operator=(const WaylandScreen&) = delete;

  enum class Pointer {
    Untold,    // the streams do not deliver (yet): XWayland is all there is
    Shown,     // on a shared monitor, at the place read
    Unshared,  // on a monitor the user did not share: its place is unknown, and told once
  };
  // The pointer in logical pixels.
  Pointer ReadPointer(TPoint& logical);
  // A pixel at physical coordinates; CLR_INVALID while the streams do not deliver.
  TColor Read(int x, int y);

 private:
  enum class Phase { Idle, Asking, Sharing, Failed };
  enum class Failure { Portal, PortalGone, NoPointer, Refused, Stream, Ended, Closed };

  bool Delivering();
  void Start();
  void CreateSession();
  void SelectSources(bool withToken);
  void StartSharing();
  void Call(const QString& method, const QList<QVariant>& arguments, std::function<void(const QDBusMessage&)> then,
            std::function<void()> failed = {});
  void Request(const QString& method, QList<QVariant> arguments, QVariantMap options,
               std::function<void(const QVariantMap&)> then, std::function<void()> failed = {});
  void Started(const QVariantMap& results);
  void Fail(Failure failure);
  void Ended(Failure cause);
  void TellEnd();
  void Stop();
  void DialogUp(bool up);
  void WatchPipeWire();
  void Tell(std::string text);

  Toolkit& toolkit_;
  std::function<FormWindow*()> owner_;
  Phase phase_ = Phase::Idle;
  // The next read starts the portal again: at the first one, after an end, after a comeback.
  bool retry_ = true;
  // The failure of the current outage has been told; reset once the streams deliver again.
  bool told_ = false;
  bool unsharedTold_ = false;
  // The desktop has more monitors than were shared.
  bool monitorLeftOut_ = false;
  bool pictureMissingTold_ = false;
  bool tokenSent_ = false;
  // The streams have given the pointer since they started.
  bool delivered_ = false;
  // Starts left to try, after an end, before waiting for a comeback.
  int restartsLeft_ = 0;
  // Topmost was dropped while the desktop's dialog may be up.
  bool lowered_ = false;
  std::optional<Failure> endCause_;
  std::optional<QDBusConnection> bus_;
  QString session_;
  int handles_ = 0;
  std::vector<ScreenCastMonitor> monitors_;
  std::unique_ptr<ScreenCastStreams> streams_;
  QDBusServiceWatcher* portalWatch_ = nullptr;    // owned by context_
  QFileSystemWatcher* pipeWireWatch_ = nullptr;   // owned by context_
  // Owns one attempt's pending calls and listeners: they end with it.
  std::unique_ptr<QObject> attempt_;
  QObject context_;
};

}  // namespace platform::qt
