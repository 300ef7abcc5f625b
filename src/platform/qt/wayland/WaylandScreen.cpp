#include "platform/qt/wayland/WaylandScreen.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QTimer>
#include <QWidget>

#include "platform/qt/wayland/PortalResponse.h"
#include "platform/qt/wayland/RestoreToken.h"
#include "platform/qt/ScreenPixels.h"

namespace platform::qt {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

// The portal's values for what is shared and how the pointer comes.
constexpr uint kMonitors = 1;
constexpr uint kPointerBesideThePicture = 4;
constexpr uint kRememberedUntilRevoked = 2;
// The portal's answer when the user closed its dialog without sharing.
constexpr uint kCancelled = 1;

std::string Explanation(const char* why, const char* shownWrong) {
  return std::string("Sur ce bureau, Tambrel ne peut pas lire les couleurs de l'écran : ") + why +
         ".\n\nSeules les fenêtres X11 restent lisibles ; ailleurs, " + shownWrong + ".";
}

// An (ii) pair of a stream's properties; missing, it stays as it was and the answer is false.
bool ReadPair(const QVariant& value, int& first, int& second) {
  if (!value.canConvert<QDBusArgument>()) return false;
  const QDBusArgument pair = value.value<QDBusArgument>();
  pair.beginStructure();
  pair >> first >> second;
  pair.endStructure();
  return true;
}

}  // namespace

bool WaylandScreen::IsWaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (display && display[0]) || (type && std::string_view(type) == "wayland");
}

WaylandScreen::WaylandScreen(Toolkit& toolkit, std::function<QWidget*()> owner)
    : toolkit_(toolkit), owner_(std::move(owner)) {}

WaylandScreen::~WaylandScreen() = default;

bool WaylandScreen::Delivering() {
  if (!started_) Start();
  if (streams_ && streams_->Failed() && !failed_) Fail(Failure::Stream);
  return streams_ && !failed_;
}

// The pointer's place without the picture is still right: it is shown, and only the colour is said to be wrong.
bool WaylandScreen::ReadPointer(TPoint& logical) {
  if (!Delivering()) return false;
  if (!pictureMissingTold_ && streams_->PictureMissing()) {
    pictureMissingTold_ = true;
    Tell(Explanation("le bureau partage la position du pointeur, mais pas l'image de l'écran",
                     "la couleur affichée n'est pas celle de l'écran"));
  }
  // Over the program's own window XWayland gives the place, live, and X11 the pixels: the streams
  // are not wanted then.
  TPoint place;
  const bool shared = streams_->ReadPointer(place) == PointerPlace::Shared;
  const QWidget* owner = owner_();
  const bool own = shared && owner && owner->frameGeometry().contains(place.X, place.Y);
  streams_->SetWanted(!own);
  if (!shared || own) return false;
  logical = place;
  return true;
}

TColor WaylandScreen::Read(int x, int y) { return Delivering() ? streams_->Read(x, y) : CLR_INVALID; }

// The portal's steps in turn, each on the previous one's answer: the pointer mode, a session,
// its sources, then the sharing itself, which the desktop's dialog may hold for as long as the
// user takes.
void WaylandScreen::Start() {
  started_ = true;
  bus_ = QDBusConnection::sessionBus();
  if (!bus_->isConnected()) return Fail(Failure::Portal);
  Call(QStringLiteral("org.freedesktop.DBus.Properties.Get"), {kScreenCast, QStringLiteral("AvailableCursorModes")},
       [this](const QDBusMessage& reply) {
         const uint modes = reply.arguments().value(0).value<QDBusVariant>().variant().toUInt();
         if (!(modes & kPointerBesideThePicture)) return Fail(Failure::NoPointer);
         CreateSession();
       });
}

void WaylandScreen::CreateSession() {
  Request(QStringLiteral("CreateSession"), {}, {{QStringLiteral("session_handle_token"), QStringLiteral("tambrel")}},
          [this](const QVariantMap& results) {
            // A string in the portal's documents; an object path in some versions.
            const QVariant handle = results.value(QStringLiteral("session_handle"));
            session_ = handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                           ? handle.value<QDBusObjectPath>().path()
                           : handle.toString();
            if (session_.isEmpty()) return Fail(Failure::Portal);
            SelectSources();
          });
}

void WaylandScreen::SelectSources() {
  QVariantMap options{
      {QStringLiteral("types"), kMonitors},
      {QStringLiteral("multiple"), true},
      {QStringLiteral("cursor_mode"), kPointerBesideThePicture},
      {QStringLiteral("persist_mode"), kRememberedUntilRevoked},
  };
  const std::string token = ReadRestoreToken(toolkit_, RestoreTokenPath());
  if (!token.empty()) options.insert(QStringLiteral("restore_token"), QString::fromStdString(token));
  Request(QStringLiteral("SelectSources"), {QVariant::fromValue(QDBusObjectPath(session_))}, options,
          [this](const QVariantMap&) { StartSharing(); });
}

void WaylandScreen::StartSharing() {
  const QWidget* owner = owner_();
  const QString parent = owner ? QStringLiteral("x11:%1").arg(owner->winId(), 0, 16) : QString();
  Request(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(session_)), parent}, {},
          [this](const QVariantMap& results) { Started(results); });
}

void WaylandScreen::Started(const QVariantMap& results) {
  const QString token = results.value(QStringLiteral("restore_token")).toString();
  if (!token.isEmpty()) SaveRestoreToken(toolkit_, RestoreTokenPath(), token.toStdString());
  // a(ua{sv}): each stream's node and its place in the desktop's layout.
  const QVariant streams = results.value(QStringLiteral("streams"));
  if (streams.canConvert<QDBusArgument>()) {
    const QDBusArgument list = streams.value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
      ScreenCastMonitor monitor;
      QVariantMap properties;
      list.beginStructure();
      list >> monitor.Node >> properties;
      list.endStructure();
      monitor.Place.Positioned =
          ReadPair(properties.value(QStringLiteral("position")), monitor.Place.X, monitor.Place.Y);
      ReadPair(properties.value(QStringLiteral("size")), monitor.Place.Width, monitor.Place.Height);
      monitors_.push_back(monitor);
    }
    list.endArray();
  }
  if (monitors_.empty()) return Fail(Failure::Refused);
  Call(QStringLiteral("OpenPipeWireRemote"), {QVariant::fromValue(QDBusObjectPath(session_)), QVariantMap()},
       [this](const QDBusMessage& reply) {
         const int remote = ::dup(reply.arguments().value(0).value<QDBusUnixFileDescriptor>().fileDescriptor());
         if (remote < 0) return Fail(Failure::Stream);
         // Where the portal gives a stream no position, XWayland's monitors tell where it lies.
         const bool positioned = std::all_of(monitors_.begin(), monitors_.end(),
                                             [](const ScreenCastMonitor& monitor) { return monitor.Place.Positioned; });
         streams_ = std::make_unique<ScreenCastStreams>(remote, monitors_,
                                                        positioned ? std::vector<MonitorArea>() : XMonitors());
       });
}

// "Interface.Method" on the portal, or a method of the ScreenCast interface; an error answer is
// the portal's refusal.
void WaylandScreen::Call(const QString& method, const QList<QVariant>& arguments,
                         std::function<void(const QDBusMessage&)> then) {
  const auto dot = method.lastIndexOf(QLatin1Char('.'));
  QDBusMessage message = QDBusMessage::createMethodCall(kPortal, kPortalPath, dot < 0 ? kScreenCast : method.left(dot),
                                                        dot < 0 ? method : method.mid(dot + 1));
  message.setArguments(arguments);
  auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(message), &context_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                   [this, then = std::move(then)](QDBusPendingCallWatcher* done) {
                     done->deleteLater();
                     const QDBusMessage reply = done->reply();
                     if (reply.type() != QDBusMessage::ReplyMessage) return Fail(Failure::Portal);
                     then(reply);
                   });
}

// The answer comes on a Request object whose path the portal derives from our name and the
// token we give; listening starts before the call, so that a quick answer is not missed.
void WaylandScreen::Request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                            std::function<void(const QVariantMap&)> then) {
  const QString token = QStringLiteral("tambrel%1").arg(++requests_);
  options.insert(QStringLiteral("handle_token"), token);
  QString sender = bus_->baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  auto* response = new PortalResponse(
      *bus_, kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token,
      [this, then = std::move(then)](unsigned code, const QVariantMap& results) {
        if (code != 0) return Fail(code == kCancelled ? Failure::Refused : Failure::Portal);
        then(results);
      },
      &context_);
  if (!response->Listening()) return Fail(Failure::Portal);
  arguments.append(options);
  Call(method, arguments, [](const QDBusMessage&) {});
}

// Once; the streams stop.
void WaylandScreen::Fail(Failure failure) {
  if (failed_) return;
  failed_ = true;
  streams_.reset();
  const char* why = "";
  switch (failure) {
    case Failure::Portal:
      why = "le portail de partage d'écran du bureau (xdg-desktop-portal) est absent ou a refusé la demande";
      break;
    case Failure::NoPointer:
      why = "le portail de partage d'écran de ce bureau ne donne pas la position du pointeur séparément de l'image";
      break;
    case Failure::Refused:
      why = "le partage de l'écran n'a pas été accepté dans la fenêtre du bureau";
      break;
    case Failure::Stream:
      why = "le flux d'images de l'écran (PipeWire) n'a pas pu être ouvert ou s'est arrêté";
      break;
  }
  Tell(Explanation(why, "la position et la couleur affichées ne sont pas celles de l'écran"));
}

// After the current D-Bus answer or tick has been handled: the box runs its own loop.
void WaylandScreen::Tell(std::string text) {
  QTimer::singleShot(0, &context_,
                     [this, text = std::move(text)] { toolkit_.ShowMessageBox("Tambrel", text, BoxIcon::None); });
}

}  // namespace platform::qt
