#include "platform/qt/wayland/PortalResponse.h"

namespace platform::qt {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");

}  // namespace

PortalResponse::PortalResponse(QDBusConnection bus, const QString& path, Handler handler, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), path_(path), handler_(std::move(handler)) {
  listening_ = bus_.connect(kPortal, path_, kRequest, kResponse, this, SLOT(Receive(uint, QVariantMap)));
}

void PortalResponse::Receive(uint response, const QVariantMap& results) {
  bus_.disconnect(kPortal, path_, kRequest, kResponse, this, SLOT(Receive(uint, QVariantMap)));
  const Handler handler = std::move(handler_);
  deleteLater();
  if (handler) handler(response, results);
}

}  // namespace platform::qt
