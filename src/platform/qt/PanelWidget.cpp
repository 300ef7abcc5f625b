#include "platform/qt/PanelWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/Appearance.h"

namespace platform::qt {

namespace {

// The bevel's light and dark edges, as the light desktop draws them.
const QColor kHighlight(255, 255, 255);
const QColor kShadow(160, 160, 160);

}  // namespace

class PanelWidget::Face final : public QWidget {
 public:
  explicit Face(PanelWidget& owner) : owner_(owner) { setFocusPolicy(Qt::NoFocus); }
  TPanel& Panel() const { return owner_.panel_; }
  QString Description() const { return owner_.AccessibleDescription(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QRect area = rect();
    painter.fillRect(area, owner_.QtColor(Panel().Color()));
    painter.setPen(kHighlight);
    painter.drawLine(area.topLeft(), area.topRight());
    painter.drawLine(area.topLeft(), area.bottomLeft());
    painter.setPen(kShadow);
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.topRight(), area.bottomRight());
    const int inset = 1 + Panel().BorderWidth();
    area.adjust(inset, inset, -inset, -inset);
    const QString caption = QString::fromStdString(Panel().Caption());
    if (caption.isEmpty()) return;
    painter.setPen(owner_.QtColor(Panel().Font().Color));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextExpandTabs, caption);
  }
  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = event->button() == Qt::LeftButton;
  }
  // The click handler may block (the copy panels pause): the button is up before it runs.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (rect().contains(event->position().toPoint())) Panel().Click();
  }

 private:
  PanelWidget& owner_;
  bool pressed_ = false;
};

// A panel that reacts to clicks is a button to a screen reader, and can be pressed from one.
class PanelWidget::Accessible final : public QAccessibleWidget {
 public:
  explicit Accessible(Face* panel) : QAccessibleWidget(panel), panel_(*panel) {}

  QAccessible::Role role() const override {
    return Clickable() ? QAccessible::Button : QAccessible::Pane;
  }
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Description) return panel_.Description();
    return QAccessibleWidget::text(kind);
  }
  QStringList actionNames() const override {
    return Clickable() ? QStringList{pressAction()} : QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == pressAction() && Clickable()) {
      panel_.Panel().Click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  bool Clickable() const { return static_cast<bool>(panel_.Panel().OnClick); }
  Face& panel_;
};

PanelWidget::PanelWidget(FormWindow& form, TPanel& panel) : ChildPeer(form, panel), panel_(panel) {
  Attach(new Face(*this), Layer::Over);
}

void PanelWidget::InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
      if (auto* panel = dynamic_cast<Face*>(object)) return new Accessible(panel);
      return nullptr;
    });
    return true;
  }();
  (void)installed;
}

void PanelWidget::Mirror(Property property) {
  ChildPeer::Mirror(property);
  if (property == Property::Color && QAccessible::isActive()) {
    QAccessibleEvent changed(widget_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
  }
}

QString PanelWidget::AccessibleName() const {
  const QString caption = QString::fromStdString(panel_.Caption());
  return caption.isEmpty() ? HintOrName(panel_) : caption;
}

// A panel without a caption is a colour swatch: its colour is what it says.
QString PanelWidget::AccessibleDescription() const {
  if (!panel_.Caption().empty()) return {};
  return QtColor(panel_.Color()).name(QColor::HexRgb).toUpper();
}

}  // namespace platform::qt
