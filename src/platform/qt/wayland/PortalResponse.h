#pragma once
// The answer to one request to the desktop's portal, which comes as a D-Bus signal of its own
// Request object: QtDBus hands signals only to a slot, hence this one small meta-object.

#include <functional>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace platform::qt {

class PortalResponse : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(unsigned response, const QVariantMap& results)>;

  // Listens on the Request object at path, once; the handler runs on the answer.
  PortalResponse(QDBusConnection bus, const QString& path, Handler handler, QObject* parent);
  bool Listening() const { return listening_; }

 public Q_SLOTS:
  void Receive(uint response, const QVariantMap& results);

 private:
  QDBusConnection bus_;
  QString path_;
  Handler handler_;
  bool listening_ = false;
};

}  // namespace platform::qt
