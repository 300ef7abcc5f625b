#include "platform/qt/FieldAccessible.h"

#include <algorithm>

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>

#include "platform/qt/TextBoundaries.h"

namespace platform::qt {

FieldAccessible::FieldAccessible(QLineEdit* field) : FieldAccessible(field, field, QAccessible::EditableText) {
  addControllingSignal(QLatin1String("returnPressed()"));
}

FieldAccessible::FieldAccessible(QWidget* widget, QLineEdit* field, QAccessible::Role role)
    : QAccessibleWidget(widget, role), field_(field) {}

FieldAccessible* FieldAccessible::ForSpinBox(QAbstractSpinBox* box) {
  auto* field = box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
  return field ? new FieldAccessible(box, field, QAccessible::SpinBox) : nullptr;
}


QAccessible::State FieldAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = !Field()->isReadOnly();
  state.readOnly = Field()->isReadOnly();
  state.passwordEdit = Field()->echoMode() != QLineEdit::Normal;
  state.selectableText = true;
  return state;
}

QString FieldAccessible::text(QAccessible::Text kind) const {
  if (kind == QAccessible::Value) return Shown();
  return QAccessibleWidget::text(kind);
}

void FieldAccessible::setText(QAccessible::Text kind, const QString& text) {
  if (kind != QAccessible::Value) {
    QAccessibleWidget::setText(kind, text);
    return;
  }
  if (!Field()->isReadOnly()) Field()->setText(text);
}

void* FieldAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
  if (type == QAccessible::ValueInterface && field_ != widget()) return static_cast<QAccessibleValueInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

int FieldAccessible::Clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

void FieldAccessible::selection(int index, int* start, int* end) const {
  *start = *end = 0;
  if (index != 0 || !Field()->hasSelectedText()) return;
  *start = static_cast<int>(Field()->selectionStart());
  *end = *start + static_cast<int>(Field()->selectionLength());
}

int FieldAccessible::selectionCount() const { return Field()->hasSelectedText() ? 1 : 0; }

void FieldAccessible::addSelection(int start, int end) { setSelection(0, start, end); }

void FieldAccessible::removeSelection(int index) {
  if (index == 0) Field()->deselect();
}

void FieldAccessible::setSelection(int index, int start, int end) {
  if (index != 0) return;
  start = Clamped(start);
  end = Clamped(end);
  Field()->setSelection(start, end - start);
}

int FieldAccessible::cursorPosition() const { return Field()->cursorPosition(); }

void FieldAccessible::setCursorPosition(int position) { Field()->setCursorPosition(Clamped(position)); }

QString FieldAccessible::text(int start, int end) const {
  start = Clamped(start);
  end = end < 0 ? characterCount() : Clamped(end);
  return Shown().mid(start, std::max(0, end - start));
}

// -2 is the caret, as Qt's own interfaces have it.
QString FieldAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                          int* end) const {
  return TextBeforeOffset(Shown(), offset == -2 ? cursorPosition() : offset, boundary, start, end);
}

QString FieldAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                         int* end) const {
  return TextAfterOffset(Shown(), offset == -2 ? cursorPosition() : offset, boundary, start, end);
}

QString FieldAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                      int* end) const {
  return TextAtOffset(Shown(), offset == -2 ? cursorPosition() : offset, boundary, start, end);
}

int FieldAccessible::characterCount() const { return static_cast<int>(Shown().size()); }

// On the screen, from the field's text area and font: close enough for a reader's pointer review.
QRect FieldAccessible::characterRect(int offset) const {
  if (offset < 0 || offset >= characterCount()) return {};
  QStyleOptionFrame option;
  option.initFrom(Field());
  const QRect area = Field()->style()->subElementRect(QStyle::SE_LineEditContents, &option, Field());
  const QFontMetrics metrics(Field()->font());
  const QString shown = Shown();
  const int left = area.left() + metrics.horizontalAdvance(shown.left(offset));
  const QRect local(left, area.top(), metrics.horizontalAdvance(shown.mid(offset, 1)), area.height());
  return QRect(Field()->mapToGlobal(local.topLeft()), local.size());
}

int FieldAccessible::offsetAtPoint(const QPoint& point) const {
  const QPoint local = Field()->mapFromGlobal(point);
  if (!Field()->rect().contains(local)) return -1;
  return Field()->cursorPositionAt(local);
}

void FieldAccessible::scrollToSubstring(int start, int) { setCursorPosition(start); }

QString FieldAccessible::attributes(int, int* start, int* end) const {
  *start = 0;
  *end = characterCount();
  return {};
}

void FieldAccessible::deleteText(int start, int end) {
  if (Field()->isReadOnly()) return;
  setSelection(0, start, end);
  Field()->del();
}

void FieldAccessible::insertText(int offset, const QString& text) {
  if (Field()->isReadOnly()) return;
  setCursorPosition(offset);
  Field()->insert(text);
}

void FieldAccessible::replaceText(int start, int end, const QString& text) {
  if (Field()->isReadOnly()) return;
  setSelection(0, start, end);
  Field()->insert(text);
}

}  // namespace platform::qt
