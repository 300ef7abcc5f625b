#include "platform/qt/wayland/PortalSignal.h"

namespace platform::qt {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");

}  // namespace

PortalSignal::PortalSignal(QDBusConnection bus, const QString& path, const QString& interface, const QString& member,
                           bool once, Handler handler, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      path_(path),
      interface_(interface),
      member_(member),
      once_(once),
      handler_(std::move(handler)) {
  listening_ = bus_.connect(kPortal, path_, interface_, member_, this, SLOT(Receive(QDBusMessage)));
}

PortalSignal::~PortalSignal() { Disconnect(); }

void PortalSignal::Disconnect() {
  if (listening_) bus_.disconnect(kPortal, path_, interface_, member_, this, SLOT(Receive(QDBusMessage)));
  listening_ = false;
}

void PortalSignal::Receive(const QDBusMessage& message) {
  if (!once_) {
    handler_(message.arguments());
    return;
  }
  if (!listening_) return;
  Disconnect();
  const Handler handler = std::move(handler_);
  deleteLater();
  handler(message.arguments());
}

}  // namespace platform::qt
