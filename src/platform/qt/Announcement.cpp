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
  // Qt's own lookups cast through meta-objects, which this widget has none of.
  Notification* notification = nullptr;
  for (QObject* child : surface.children()) {
    if (auto* found = dynamic_cast<Notification*>(child)) notification = found;
  }
  if (!notification) notification = new Notification(surface);
  notification->hide();
  notification->setAccessibleName(text);
  notification->show();
  notification->lower();
}

bool IsAnnouncement(const QWidget* widget) { return dynamic_cast<const Notification*>(widget) != nullptr; }

}  // namespace platform::qt
