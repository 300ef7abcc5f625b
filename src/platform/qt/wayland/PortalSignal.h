#pragma once
// One signal of one of the desktop portal's objects: a request's answer, or the end of a session.
// QtDBus hands signals only to a slot, hence this one small meta-object.

#include <functional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

namespace platform::qt {

class PortalSignal : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(const QList<QVariant>& arguments)>;

  // Listens for the signal interface.member of the portal's object at path, and runs the handler
  // on each one, or on the first only (and is then deleted).
  PortalSignal(QDBusConnection bus, const QString& path, const QString& interface, const QString& member, bool once,
               Handler handler, QObject* parent);
  ~PortalSignal() override;
  bool Listening() const { return listening_; }

 public Q_SLOTS:
  void Receive(const QDBusMessage& message);

 private:
  void Disconnect();

  QDBusConnection bus_;
  QString path_, interface_, member_;
  bool once_;
  Handler handler_;
  bool listening_ = false;
};

}  // namespace platform::qt
