#include "platform/qt/ReadingOrder.h"

#include <map>

#include "platform/Control.h"
#include "platform/qt/ControlWidget.h"

namespace platform::qt {

namespace {

std::map<const QWidget*, const TForm*>& Surfaces() {
  static std::map<const QWidget*, const TForm*> surfaces;
  return surfaces;
}

}  // namespace

void SurfaceAccessible::Register(QWidget& surface, const TForm& form) {
  if (!Surfaces().emplace(&surface, &form).second) return;
  QObject::connect(&surface, &QObject::destroyed, [&surface] { Surfaces().erase(&surface); });
}

QAccessibleInterface* SurfaceAccessible::For(QWidget* widget) {
  const auto found = Surfaces().find(widget);
  return found == Surfaces().end() ? nullptr : new SurfaceAccessible(widget, *found->second);
}

QList<QWidget*> SurfaceAccessible::Children() const {
  QList<QWidget*> ordered;
  for (const TControl* control : form_.ReadingOrder()) {
    if (const ControlWidget* peer = ControlWidget::Of(*control); peer && peer->Widget()->parentWidget() == widget()) {
      ordered.append(peer->Widget());
    }
  }
  for (QObject* child : widget()->children()) {
    auto* other = qobject_cast<QWidget*>(child);
    if (other && !other->isWindow() && !ordered.contains(other)) ordered.append(other);
  }
  return ordered;
}

int SurfaceAccessible::childCount() const { return static_cast<int>(Children().size()); }

QAccessibleInterface* SurfaceAccessible::child(int index) const {
  const QList<QWidget*> children = Children();
  return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
}

int SurfaceAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (!child) return -1;
  return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
}

}  // namespace platform::qt
