#include "platform/qt/Announcement.h"

#include <QWidget>

namespace platform::qt {

namespace {

// Nothing to see: a point under the controls, painted by nobody.
class Notification final : public QWidget {
 public:
  explicit Notification(QWidget& surface) : QWidget(&surface) {
    setObjectName(QStringLiteral("annonce"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    lower();
  }
};

}  // namespace

void Announce(QWidget& surface, const QString& text) {
  auto* notification = surface.findChild<Notification*>(QString(), Qt::FindDirectChildrenOnly);
  if (!notification) notification = new Notification(surface);
  notification->hide();
  notification->setAccessibleName(text);
  notification->show();
  notification->lower();
}

bool IsAnnouncement(const QWidget* widget) { return dynamic_cast<const Notification*>(widget) != nullptr; }

}  // namespace platform::qt
