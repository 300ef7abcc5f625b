#include "platform/qt/ControlWidget.h"

#include <utility>

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "platform/ComboBox.h"
#include "platform/Form.h"
#include "platform/qt/Announcement.h"
#include "platform/qt/Appearance.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/FieldAccessible.h"
#include "platform/qt/ReadingOrder.h"
#include "platform/qt/ScreenPixels.h"
#include "platform/qt/TextBoundaries.h"

namespace platform::qt {

ControlWidget::~ControlWidget() {
  if (auto* described = dynamic_cast<DescribedWidget*>(widget_); described && described->Accessible()) {
    described->Accessible()->Forget();
  }
  delete widget_;
}

ControlWidget* ControlWidget::Of(const TControl& control) { return dynamic_cast<ControlWidget*>(control.Peer()); }

void ControlWidget::Attach(QWidget* widget, Layer layer) {
  widget_ = widget;
  widget_->setParent(form_.Surface());
  SurfaceAccessible::Register(*form_.Surface(), form_.Form());
  widget_->setObjectName(QString::fromStdString(control_.Name()));
  widget_->setFont(NativeFont(control_.Font()));
  widget_->setToolTip(QString::fromStdString(control_.Hint()));
  MirrorAccessibility();
  ApplyColors();
  Place();
  if (layer == Layer::Under) {
    widget_->lower();
  } else {
    widget_->raise();
  }
  widget_->setVisible(control_.Visible());
}

void ControlWidget::Place() {
  const QSize size = NativeSize();
  widget_->setGeometry(control_.Left(), control_.Top(), size.width(), size.height());
}

void ControlWidget::Mirror(Property property) {
  switch (property) {
    case Property::Bounds:
      Place();
      break;
    case Property::Visible:
      widget_->setVisible(control_.Visible());
      break;
    case Property::Text:
      MirrorAccessibility();
      widget_->update();
      break;
    case Property::Font:
      widget_->setFont(NativeFont(control_.Font()));
      ApplyColors();
      Place();
      break;
    case Property::Color:
      ApplyColors();
      widget_->update();
      MirrorAccessibility();  // a swatch shows its colour
      break;
    case Property::Hint:
      widget_->setToolTip(QString::fromStdString(control_.Hint()));
      MirrorAccessibility();
      break;
    case Property::Accessibility:
      MirrorAccessibility();
      break;
    case Property::Transparent:
    case Property::BorderWidth:
      ApplyColors();
      widget_->update();
      break;
    case Property::Items:
    case Property::ItemIndex:
    case Property::ItemHeight:
      break;
  }
}

void ControlWidget::InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
      auto* widget = qobject_cast<QWidget*>(object);
      if (!widget) return nullptr;
      if (auto* described = dynamic_cast<DescribedWidget*>(object)) return new ControlAccessible(widget, *described);
      if (auto* field = qobject_cast<QLineEdit*>(widget)) return new FieldAccessible(field);
      if (auto* box = qobject_cast<QAbstractSpinBox*>(widget)) return FieldAccessible::ForSpinBox(box);
      if (IsAnnouncement(widget)) return new QAccessibleWidget(widget, QAccessible::Notification);
      return SurfaceAccessible::For(widget);
    });
    return true;
  }();
  (void)installed;
}

// Qt tells the listeners of every name it is given, even the same one: the tick sets the same
// captions ten times a second.
void ControlWidget::MirrorAccessibility() {
  const QString name = QString::fromStdString(control_.AccessibleName());
  if (widget_->accessibleName() != name) widget_->setAccessibleName(name);
  const QString description = QString::fromStdString(control_.AccessibleDescription());
  if (widget_->accessibleDescription() != description) widget_->setAccessibleDescription(description);
  // A label names its field through Qt's buddy, which Qt's own interfaces read too.
  if (const TControl* label = control_.LabelledBy()) {
    if (const ControlWidget* labelWidget = Of(*label)) {
      auto* native = qobject_cast<QLabel*>(labelWidget->widget_);
      if (native && native->buddy() != widget_) native->setBuddy(widget_);
    }
  }
  if (!QAccessible::isActive()) return;
  if (auto* described = dynamic_cast<DescribedWidget*>(widget_); described && described->Accessible()) {
    described->Accessible()->ShownChanged();
  }
}

// Painted into the window and sent to the display before a handler that blocks goes on.
void ControlWidget::RepaintNow() {
  widget_->repaint();
  FlushDisplay();
}

void ControlWidget::TakeFocus() { widget_->setFocus(Qt::OtherFocusReason); }

void ControlWidget::FocusGained() { form_.Form().FocusChangedNatively(&control_); }

QColor ControlWidget::QtColor(TColor color) const { return NativeColor(control_.Owner().Application(), color); }

// One of the list's items, as a reader lists them.
class ControlAccessible::Item final : public QAccessibleInterface {
 public:
  Item(ControlAccessible& list, int index) : list_(list), index_(index) {}
  bool isValid() const override { return list_.isValid() && List(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_.window(); }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return &list_; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text kind) const override {
    const TComboBox* list = List();
    if (kind != QAccessible::Name || !list || index_ >= static_cast<int>(list->Items().size())) return {};
    return QString::fromStdString(list->Items()[index_]);
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return {}; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.selectable = true;
    const TComboBox* list = List();
    state.selected = list && list->ItemIndex() == index_;
    // Shown only while the list is open, as Qt's own list shows them.
    state.invisible = true;
    return state;
  }

 private:
  const TComboBox* List() const { return dynamic_cast<const TComboBox*>(list_.control_); }
  ControlAccessible& list_;
  int index_;
};

ControlAccessible::ControlAccessible(QWidget* widget, DescribedWidget& described)
    : QAccessibleWidget(widget), control_(&described.Control()), shown_(Shown()), checked_(control_->Checked()) {
  described.accessible_ = this;
}

ControlAccessible::~ControlAccessible() {
  for (const QAccessible::Id id : items_) QAccessible::deleteAccessibleInterface(id);
}

const std::vector<QAccessible::Id>& ControlAccessible::Items() const {
  const auto* list = dynamic_cast<const TComboBox*>(control_);
  if (items_.empty() && list) {
    auto* self = const_cast<ControlAccessible*>(this);
    for (int i = 0; i < static_cast<int>(list->Items().size()); ++i) {
      items_.push_back(QAccessible::registerAccessibleInterface(new Item(*self, i)));
    }
  }
  return items_;
}

int ControlAccessible::childCount() const {
  if (control_ && control_->Role() == AccessibleRole::DropDownList) return static_cast<int>(Items().size());
  return QAccessibleWidget::childCount();
}

QAccessibleInterface* ControlAccessible::child(int index) const {
  if (!control_ || control_->Role() != AccessibleRole::DropDownList) return QAccessibleWidget::child(index);
  const auto& items = Items();
  return index >= 0 && index < static_cast<int>(items.size()) ? QAccessible::accessibleInterface(items[index])
                                                               : nullptr;
}

int ControlAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (!control_ || control_->Role() != AccessibleRole::DropDownList) return QAccessibleWidget::indexOfChild(child);
  const auto& items = Items();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (QAccessible::accessibleInterface(items[i]) == child) return i;
  }
  return -1;
}

QAccessible::Role ControlAccessible::role() const {
  if (!control_) return QAccessible::Client;
  switch (control_->Role()) {
    case AccessibleRole::Label: return QAccessible::StaticText;
    case AccessibleRole::Picture: return QAccessible::Graphic;
    case AccessibleRole::Button: return QAccessible::Button;
    // Qt 6.4's AT-SPI bridge has no toggle button, and Orca reads no state on a push button.
    case AccessibleRole::ToggleButton: return QAccessible::CheckBox;
    case AccessibleRole::Pane: return QAccessible::Pane;
    case AccessibleRole::Field: return QAccessible::EditableText;
    case AccessibleRole::DropDownList: return QAccessible::ComboBox;
  }
  return QAccessible::Client;
}

QAccessible::State ControlAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  if (control_ && control_->Role() == AccessibleRole::ToggleButton) {
    state.checkable = true;
    state.checked = control_->Checked();
  }
  return state;
}

QString ControlAccessible::text(QAccessible::Text kind) const {
  if (kind == QAccessible::Value) return control_ ? QString::fromStdString(control_->AccessibleValue()) : QString();
  return QAccessibleWidget::text(kind);
}

// The fields it labels, besides the labels that label it (Qt's own lookup of buddies).
QList<QPair<QAccessibleInterface*, QAccessible::Relation>> ControlAccessible::relations(
    QAccessible::Relation match) const {
  auto found = QAccessibleWidget::relations(match);
  if (match & QAccessible::Labelled) {
    if (const auto* label = qobject_cast<const QLabel*>(widget()); label && label->buddy()) {
      found.append({QAccessible::queryAccessibleInterface(label->buddy()), QAccessible::Labelled});
    }
  }
  return found;
}

void* ControlAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QStringList ControlAccessible::actionNames() const {
  return Pressable() ? QStringList{pressAction()} : QAccessibleWidget::actionNames();
}

// Pressed once the request has been answered: the click handler may open a dialog or pause.
void ControlAccessible::doAction(const QString& action) {
  if (action == pressAction() && Pressable()) {
    QTimer::singleShot(0, widget(), [&control = *control_] { control.Click(); });
    return;
  }
  QAccessibleWidget::doAction(action);
}

void ControlAccessible::ShownChanged() {
  if (control_ && control_->Checked() != checked_) {
    checked_ = control_->Checked();
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget(), changed);
    QAccessible::updateAccessibility(&event);
  }
  const QString shown = Shown();
  if (shown == shown_) return;
  const QString old = std::exchange(shown_, shown);
  QAccessibleTextUpdateEvent changed(widget(), 0, old, shown);
  QAccessible::updateAccessibility(&changed);
}

void ControlAccessible::selection(int, int* start, int* end) const { *start = *end = 0; }

QString ControlAccessible::text(int start, int end) const { return Shown().mid(start, end - start); }

QString ControlAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                            int* end) const {
  return TextBeforeOffset(Shown(), offset, boundary, start, end);
}

QString ControlAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                           int* end) const {
  return TextAfterOffset(Shown(), offset, boundary, start, end);
}

QString ControlAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                        int* end) const {
  return TextAtOffset(Shown(), offset, boundary, start, end);
}

QString ControlAccessible::attributes(int, int* start, int* end) const {
  *start = 0;
  *end = characterCount();
  return {};
}

QString ControlAccessible::Shown() const {
  if (!control_) return {};
  const std::string value = control_->AccessibleValue();
  return QString::fromStdString(value.empty() ? control_->Caption() : value);
}

}  // namespace platform::qt
