#include "platform/qt/wayland/WaylandScreen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/qt/FormWindow.h"
#include "platform/qt/ScreenPixels.h"
#include "platform/qt/wayland/PortalSignal.h"
#include "platform/qt/wayland/RestoreToken.h"

namespace platform::qt {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

// The portal's values for what is shared and how the pointer comes.
constexpr uint kMonitors = 1;
constexpr uint kPointerBesideThePicture = 4;
constexpr uint kRememberedUntilRevoked = 2;
// The portal's answer when the user closed its dialog without sharing.
constexpr uint kCancelled = 1;

// The signals that tell why a stream ended come by D-Bus, the end itself by PipeWire: the cause is
// named once both have had the time to arrive.
constexpr int kEndCauseWaitMs = 500;
// A sharing that has just ended may not start again at once, as the desktop's side of it may still
// be going, or coming back: a failed start is tried again a few times, each wait twice the last.
constexpr int kRestartTries = 3;
constexpr int kRestartWaitMs = 1000;

std::string Explanation(const char* why, const char* elsewhere) {
  return std::string("Sur ce bureau, Tambrel ne peut pas lire les couleurs de l'écran : ") + why +
         ".\n\nSeules les fenêtres X11 restent lisibles ; ailleurs, " + elsewhere + ".";
}

// Where the dialog is not asked again, the user forgets the choice by removing the token.
std::string UnsharedExplanation() {
  std::string text =
      "Le pointeur est sur un écran que le bureau ne partage pas avec Tambrel : il n'a pas été choisi dans la "
      "fenêtre de partage d'écran du bureau. Sur cet écran, Tambrel ne lit ni la position ni la couleur, et ne "
      "récupère rien.\n\nPour le lire aussi, choisissez tous les écrans dans cette fenêtre.";
  const std::string token = RestoreTokenPath();
  if (!token.empty()) {
    text += " Le choix fait est retenu, et la fenêtre ne revient pas d'elle-même : pour la revoir, fermez Tambrel, "
            "supprimez le fichier\n" + token + "\npuis relancez Tambrel.";
  }
  return text;
}

const char* const kNothingRead = "Tambrel ne lit ni la position ni la couleur, et ne récupère rien";
const char* const kComesBack =
    "\n\nTambrel reprend le partage de lui-même, sans redémarrer, dès que le bureau le permet.";

// An (ii) pair of a stream's properties; missing, it stays as it was and the answer is false.
bool ReadPair(const QVariant& value, int& first, int& second) {
  if (!value.canConvert<QDBusArgument>()) return false;
  const QDBusArgument pair = value.value<QDBusArgument>();
  pair.beginStructure();
  pair >> first >> second;
  pair.endStructure();
  return true;
}

// The PipeWire server's socket, which a new server makes anew.
std::string PipeWireSocket() {
  const char* folder = std::getenv("PIPEWIRE_RUNTIME_DIR");
  if (!folder || !folder[0]) folder = std::getenv("XDG_RUNTIME_DIR");
  const char* name = std::getenv("PIPEWIRE_REMOTE");
  if (!folder || folder[0] != '/') return {};
  return std::string(folder) + "/" + (name && name[0] && !std::strchr(name, '/') ? name : "pipewire-0");
}

// A PipeWire server that has gone leaves its socket behind, unanswered.
bool PipeWireAnswers() {
  const std::string path = PipeWireSocket();
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const bool answers = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  return answers;
}

ino_t SocketInode(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) ? info.st_ino : 0;
}

}  // namespace

bool WaylandScreen::IsWaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (display && display[0]) || (type && std::string_view(type) == "wayland");
}

WaylandScreen::WaylandScreen(Toolkit& toolkit, std::function<FormWindow*()> owner)
    : toolkit_(toolkit), owner_(std::move(owner)) {}

WaylandScreen::~WaylandScreen() { Stop(); }

bool WaylandScreen::Delivering() {
  if (phase_ == Phase::Sharing && streams_->Failed()) Ended(Failure::Ended);
  if (retry_ && (phase_ == Phase::Idle || phase_ == Phase::Failed)) {
    // The dialog belongs to the window: not before the window is there.
    FormWindow* owner = owner_();
    if (owner && owner->Window()->windowHandle()) Start();
  }
  return phase_ == Phase::Sharing;
}

// The pointer's place without the picture is still right: it is shown, and only the colour is said
// to be wrong. Its place on a monitor that was not shared is unknown: nothing there is a reading.
WaylandScreen::Pointer WaylandScreen::ReadPointer(TPoint& logical) {
  if (!Delivering()) return Pointer::Untold;
  TPoint place;
  const PointerPlace where = streams_->ReadPointer(place);
  if (where == PointerPlace::Waiting) return Pointer::Untold;
  // Sharing works again: a later failure is news.
  told_ = false;
  delivered_ = true;
  restartsLeft_ = 0;
  if (where == PointerPlace::Unshared) {
    // A pointer that the window under it hides leaves every stream too: the message is only for a
    // desktop with a monitor left out of the sharing.
    if (!unsharedTold_ && monitorLeftOut_) {
      unsharedTold_ = true;
      Tell(UnsharedExplanation());
    }
    return Pointer::Unshared;
  }
  // Over the program's own window XWayland gives the place, live, and X11 the pixels: the streams
  // are not wanted then.
  const FormWindow* owner = owner_();
  const bool own = owner && owner->Window()->frameGeometry().contains(place.X, place.Y);
  streams_->SetWanted(!own);
  if (own) return Pointer::Untold;
  if (!pictureMissingTold_ && streams_->PictureMissing()) {
    pictureMissingTold_ = true;
    Tell(Explanation("le bureau partage la position du pointeur, mais pas l'image de l'écran",
                     "la couleur affichée (255,255,255) n'est pas celle de l'écran"));
  }
  logical = place;
  return Pointer::Shown;
}

TColor WaylandScreen::Read(int x, int y) { return Delivering() ? streams_->Read(x, y) : CLR_INVALID; }

// The portal's steps in turn, each on the previous one's answer: the pointer mode, a session,
// its sources, then the sharing itself, which the desktop's dialog may hold for as long as the
// user takes.
void WaylandScreen::Start() {
  retry_ = false;
  phase_ = Phase::Asking;
  attempt_ = std::make_unique<QObject>();
  if (!bus_) {
    bus_ = QDBusConnection::sessionBus();
    if (!bus_->isConnected()) return Fail(Failure::Portal);
    portalWatch_ = new QDBusServiceWatcher(kPortal, *bus_, QDBusServiceWatcher::WatchForOwnerChange, &context_);
    QObject::connect(portalWatch_, &QDBusServiceWatcher::serviceOwnerChanged, &context_,
                     [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                       if (!oldOwner.isEmpty() && phase_ == Phase::Asking) Fail(Failure::PortalGone);
                       if (!oldOwner.isEmpty() && phase_ == Phase::Sharing) Ended(Failure::PortalGone);
                       if (!oldOwner.isEmpty() && endCause_) endCause_ = Failure::PortalGone;
                       // A portal that comes back may serve where the last one failed.
                       if (!newOwner.isEmpty() && phase_ == Phase::Failed) retry_ = true;
                     });
  }
  Call(QStringLiteral("org.freedesktop.DBus.Properties.Get"), {kScreenCast, QStringLiteral("AvailableCursorModes")},
       [this](const QDBusMessage& reply) {
         const uint modes = reply.arguments().value(0).value<QDBusVariant>().variant().toUInt();
         if (!(modes & kPointerBesideThePicture)) return Fail(Failure::NoPointer);
         CreateSession();
       });
}

void WaylandScreen::CreateSession() {
  Request(QStringLiteral("CreateSession"), {},
          {{QStringLiteral("session_handle_token"), QStringLiteral("tambrel%1").arg(++handles_)}},
          [this](const QVariantMap& results) {
            // A string in the portal's documents; an object path in some versions.
            const QVariant handle = results.value(QStringLiteral("session_handle"));
            session_ = handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                           ? handle.value<QDBusObjectPath>().path()
                           : handle.toString();
            if (session_.isEmpty()) return Fail(Failure::Portal);
            // The desktop's own controls, or the portal, ended the sharing.
            new PortalSignal(*bus_, session_, kSession, QStringLiteral("Closed"), true,
                             [this](const QList<QVariant>&) {
                               session_.clear();
                               if (phase_ == Phase::Sharing) Ended(Failure::Closed);
                               else if (phase_ == Phase::Asking) Fail(Failure::Closed);
                               if (endCause_ && *endCause_ == Failure::Ended) endCause_ = Failure::Closed;
                             },
                             attempt_.get());
            SelectSources(true);
          });
}

// A token the portal refuses (of another form, or from another portal) is forgotten, and the
// sources asked for again without it: the user chooses once more, and the new choice is kept.
void WaylandScreen::SelectSources(bool withToken) {
  QVariantMap options{
      {QStringLiteral("types"), kMonitors},
      {QStringLiteral("multiple"), true},
      {QStringLiteral("cursor_mode"), kPointerBesideThePicture},
      {QStringLiteral("persist_mode"), kRememberedUntilRevoked},
  };
  const std::string token = withToken ? ReadRestoreToken(toolkit_, RestoreTokenPath()) : std::string();
  tokenSent_ = !token.empty();
  if (tokenSent_) options.insert(QStringLiteral("restore_token"), QString::fromStdString(token));
  const auto refused = [this] {
    if (!tokenSent_) return Fail(Failure::Portal);
    ForgetRestoreToken(RestoreTokenPath());
    SelectSources(false);
  };
  Request(QStringLiteral("SelectSources"), {QVariant::fromValue(QDBusObjectPath(session_))}, options,
          [this](const QVariantMap&) { StartSharing(); }, refused);
}

void WaylandScreen::StartSharing() {
  const FormWindow* owner = owner_();
  const QString parent = owner ? QStringLiteral("x11:%1").arg(owner->Window()->winId(), 0, 16) : QString();
  DialogUp(true);
  Request(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(session_)), parent}, {},
          [this](const QVariantMap& results) {
            DialogUp(false);
            Started(results);
          });
}

void WaylandScreen::Started(const QVariantMap& results) {
  // A token is good for one sharing: the portal hands over the next one, or none when the user
  // no longer wants the choice kept.
  const QString token = results.value(QStringLiteral("restore_token")).toString();
  if (!token.isEmpty()) {
    SaveRestoreToken(toolkit_, RestoreTokenPath(), token.toStdString());
  } else if (tokenSent_) {
    ForgetRestoreToken(RestoreTokenPath());
  }
  // a(ua{sv}): each stream's node and its place in the desktop's layout.
  monitors_.clear();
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
         std::vector<MonitorArea> desktop = XMonitors();
         monitorLeftOut_ = desktop.size() > monitors_.size();
         streams_ = std::make_unique<ScreenCastStreams>(remote, monitors_,
                                                        positioned ? std::vector<MonitorArea>() : std::move(desktop));
         phase_ = Phase::Sharing;
       });
}

// "Interface.Method" on the portal, or a method of the ScreenCast interface; an error answer is
// the portal's refusal.
void WaylandScreen::Call(const QString& method, const QList<QVariant>& arguments,
                         std::function<void(const QDBusMessage&)> then, std::function<void()> failed) {
  const auto dot = method.lastIndexOf(QLatin1Char('.'));
  QDBusMessage message = QDBusMessage::createMethodCall(kPortal, kPortalPath, dot < 0 ? kScreenCast : method.left(dot),
                                                        dot < 0 ? method : method.mid(dot + 1));
  message.setArguments(arguments);
  auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(message), attempt_.get());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, attempt_.get(),
                   [this, then = std::move(then), failed = std::move(failed)](QDBusPendingCallWatcher* done) {
                     done->deleteLater();
                     const QDBusMessage reply = done->reply();
                     if (reply.type() == QDBusMessage::ReplyMessage) return then(reply);
                     if (failed) return failed();
                     Fail(Failure::Portal);
                   });
}

// The answer comes on a Request object whose path the portal derives from our name and the
// token we give; listening starts before the call, so that a quick answer is not missed.
void WaylandScreen::Request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                            std::function<void(const QVariantMap&)> then, std::function<void()> failed) {
  const QString token = QStringLiteral("tambrel%1").arg(++handles_);
  options.insert(QStringLiteral("handle_token"), token);
  QString sender = bus_->baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  auto* response = new PortalSignal(
      *bus_, kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token,
      QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"), true,
      [this, then = std::move(then), failed](const QList<QVariant>& answer) {
        const uint code = answer.value(0).toUInt();
        if (code == 0) return then(qdbus_cast<QVariantMap>(answer.value(1)));
        if (code == kCancelled) return Fail(Failure::Refused);
        if (failed) return failed();
        Fail(Failure::Portal);
      },
      attempt_.get());
  if (!response->Listening()) return Fail(Failure::Portal);
  arguments.append(options);
  Call(method, arguments, [](const QDBusMessage&) {}, failed);
}

// Once an outage; the streams stop, and only a portal or a PipeWire that comes back is tried again.
void WaylandScreen::Fail(Failure failure) {
  if (phase_ == Phase::Failed) return;
  Stop();
  phase_ = Phase::Failed;
  retry_ = false;
  WatchPipeWire();
  if (restartsLeft_ > 0 && failure != Failure::Refused && failure != Failure::NoPointer) {
    const int wait = kRestartWaitMs << (kRestartTries - restartsLeft_);
    --restartsLeft_;
    QTimer::singleShot(wait, &context_, [this] {
      if (phase_ == Phase::Failed) retry_ = true;
    });
  }
  if (told_) return;
  told_ = true;
  const char* why = "";
  switch (failure) {
    case Failure::Portal:
      why = "le portail de partage d'écran du bureau (xdg-desktop-portal) est absent ou a refusé la demande";
      break;
    case Failure::PortalGone:
      why = "le portail de partage d'écran du bureau (xdg-desktop-portal) s'est arrêté pendant la demande";
      break;
    case Failure::NoPointer:
      why = "le portail de partage d'écran de ce bureau ne donne pas la position du pointeur séparément de l'image";
      break;
    case Failure::Refused:
      why = "le partage de l'écran n'a pas été accepté dans la fenêtre du bureau";
      break;
    case Failure::Closed:
      why = "le bureau a mis fin au partage de l'écran pendant la demande";
      break;
    case Failure::Stream:
    case Failure::Ended:
      why = "le flux d'images de l'écran (PipeWire) n'a pas pu être ouvert";
      break;
  }
  Tell(Explanation(why, kNothingRead));
}

// A sharing that had delivered has ended: it starts again at the next read, on the token, which
// asks the user nothing. One that never delivered would only end again.
void WaylandScreen::Ended(Failure cause) {
  if (!delivered_) return Fail(Failure::Stream);
  delivered_ = false;
  Stop();
  phase_ = Phase::Idle;
  retry_ = true;
  restartsLeft_ = kRestartTries;
  if (told_) return;
  told_ = true;
  endCause_ = cause;
  QTimer::singleShot(kEndCauseWaitMs, &context_, [this] { TellEnd(); });
}

// A portal gone is the cause; else a PipeWire that no longer answers, though the desktop then closes
// the session too; else the desktop ended the stream, or its portal's backend, gone with it.
void WaylandScreen::TellEnd() {
  Failure cause = endCause_.value_or(Failure::Ended);
  if (cause != Failure::PortalGone) cause = PipeWireAnswers() ? Failure::Closed : Failure::Ended;
  const char* why = "";
  switch (cause) {
    case Failure::PortalGone:
      why = "le portail de partage d'écran du bureau (xdg-desktop-portal) s'est arrêté";
      break;
    case Failure::Closed:
      why = "le bureau ou son portail de partage d'écran a mis fin au partage de l'écran";
      break;
    default:
      why = "le flux d'images de l'écran (PipeWire) s'est arrêté";
      break;
  }
  endCause_.reset();
  Tell(Explanation(why, kNothingRead) + kComesBack);
}

// Drops the attempt's calls and listeners from within their own answers, hence later.
void WaylandScreen::Stop() {
  DialogUp(false);
  if (attempt_) attempt_.release()->deleteLater();
  streams_.reset();
  // Not to a portal that has gone: the call would start a new one, and with it a new dialog.
  if (!session_.isEmpty() && bus_) {
    QDBusMessage close = QDBusMessage::createMethodCall(kPortal, session_, kSession, QStringLiteral("Close"));
    close.setAutoStartService(false);
    bus_->call(close, QDBus::NoBlock);
  }
  session_.clear();
}

// The always-on-top window would hide the desktop's dialog, as it would its own.
void WaylandScreen::DialogUp(bool up) {
  FormWindow* owner = owner_();
  if (up && !lowered_ && owner && owner->Topmost()) {
    lowered_ = true;
    owner->SetTopmost(false);
  } else if (!up && lowered_) {
    lowered_ = false;
    if (owner) owner->SetTopmost(true);
  }
}

// A new PipeWire server makes its socket anew: a sharing that failed may then work.
void WaylandScreen::WatchPipeWire() {
  const std::string socket = PipeWireSocket();
  if (pipeWireWatch_ || socket.empty()) return;
  pipeWireWatch_ = new QFileSystemWatcher(&context_);
  pipeWireWatch_->addPath(QString::fromStdString(socket.substr(0, socket.rfind('/'))));
  QObject::connect(pipeWireWatch_, &QFileSystemWatcher::directoryChanged, &context_,
                   [this, socket, seen = SocketInode(socket)]() mutable {
                     const ino_t now = SocketInode(socket);
                     if (now && now != seen && phase_ == Phase::Failed) retry_ = true;
                     seen = now;
                   });
}

// After the current D-Bus answer or tick has been handled: the box runs its own loop.
void WaylandScreen::Tell(std::string text) {
  QTimer::singleShot(0, &context_,
                     [this, text = std::move(text)] { toolkit_.ShowMessageBox("Tambrel", text, BoxIcon::None); });
}

}  // namespace platform::qt
