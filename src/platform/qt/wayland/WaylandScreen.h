#pragma once
// The pointer and the screen's pixels on a Wayland desktop, where XWayland sees neither outside
// its own windows: the desktop's screen-cast portal shares each monitor as a PipeWire stream
// whose buffers carry the pointer's place beside the picture (which does not show the pointer).
//
// Asking the portal starts with the first read, so that nothing of it costs the start; until the
// streams deliver, the reads say so and the caller keeps to what XWayland gives.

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

class QWidget;

namespace platform::qt {

class WaylandScreen {
 public:
  // WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland.
  static bool IsWaylandSession();

  // The owner is the window the desktop's sharing dialog belongs to.
  WaylandScreen(Toolkit& toolkit, std::function<QWidget*()> owner);
  ~WaylandScreen();
  WaylandScreen(const WaylandScreen&) = delete;
  WaylandScreen& operator=(const WaylandScreen&) = delete;

  // The same reads as ScreenPixels: the pointer in logical pixels, a pixel at physical ones.
  // False and CLR_INVALID while the portal has not delivered, or after it has failed.
  bool ReadPointer(TPoint& logical);
  TColor Read(int x, int y);

 private:
  enum class Failure { Portal, NoPointer, Refused, Stream };

  void Start();
  void CreateSession();
  void SelectSources();
  void StartSharing();
  void Call(const QString& method, const QList<QVariant>& arguments, std::function<void(const QDBusMessage&)> then);
  void Request(const QString& method, QList<QVariant> arguments, QVariantMap options,
               std::function<void(const QVariantMap&)> then);
  void Started(const QVariantMap& results);
  void Fail(Failure failure);
  void Tell(std::string text);
  bool Delivering();

  Toolkit& toolkit_;
  std::function<QWidget*()> owner_;
  bool started_ = false;
  bool failed_ = false;
  bool pictureMissingTold_ = false;
  std::optional<QDBusConnection> bus_;
  QString session_;
  std::vector<ScreenCastMonitor> monitors_;
  int requests_ = 0;
  std::unique_ptr<ScreenCastStreams> streams_;
  // Owns the pending calls and requests: they end with it.
  QObject context_;
};

}  // namespace platform::qt
