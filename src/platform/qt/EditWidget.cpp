#include "platform/qt/EditWidget.h"

#include <cstdint>
#include <optional>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "platform/qt/Appearance.h"
#include "platform/qt/VirtualKeys.h"

namespace platform::qt {

namespace {

// The character a key types, as Windows gives it to the key-press handler: control
// combinations give their control character (Ctrl+V is 0x16).
std::optional<char16_t> TypedCharacter(const QKeyEvent& event) {
  const QString text = event.text();
  // Delete types nothing on Windows, though X11 gives it the character DEL.
  if (text.size() == 1 && text.at(0) != QChar(0x7F)) return static_cast<char16_t>(text.at(0).unicode());
  const int key = event.key();
  if ((event.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
    return static_cast<char16_t>(1 + key - Qt::Key_A);
  }
  return std::nullopt;
}

}  // namespace

class EditWidget::Field final : public QLineEdit {
 public:
  explicit Field(EditWidget& owner) : owner_(owner), edit_(owner.edit_) {}

 protected:
  // Key-down first, then the typed character. A character the handler discards does nothing,
  // not even the shortcut it would be; one it replaces is inserted in its place; one it keeps
  // goes to the field, which inserts it or runs its shortcut.
  void keyPressEvent(QKeyEvent* event) override {
    if (const auto key = VirtualKey(*event); key && edit_.KeyDown(*key) == 0) {
      event->accept();
      return;
    }
    const auto typed = TypedCharacter(*event);
    if (!typed) {
      QLineEdit::keyPressEvent(event);
      return;
    }
    const char16_t kept = edit_.KeyPress(*typed);
    event->accept();
    // Enter ends here: a single-line field has nothing to do with it.
    if (kept == u'\0' || kept == u'\r') return;
    if (kept == *typed) {
      QLineEdit::keyPressEvent(event);
    } else if (kept >= u' ') {
      insert(QString(QChar(kept)));
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    edit_.MouseDown();
    QLineEdit::mousePressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    owner_.FocusGained();
  }
  void paintEvent(QPaintEvent* event) override {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    DrawFieldFrame(painter, rect());
  }

 private:
  EditWidget& owner_;
  TEdit& edit_;
};

EditWidget::EditWidget(FormWindow& form, TEdit& edit) : ChildPeer(form, edit), edit_(edit), field_(new Field(*this)) {
  field_->setText(QString::fromStdString(edit_.Text()));
  // Typing, pasting from the context menu, undoing: any change the user makes.
  QObject::connect(field_, &QLineEdit::textEdited,
                   [this](const QString& text) { edit_.CaptionChangedNatively(text.toStdString()); });
  Attach(field_, Layer::Over);
}

void EditWidget::SelectAll() { field_->selectAll(); }

void EditWidget::CopyToClipboard() { field_->copy(); }

// The program's own text raises no change report, and the caret goes to its end.
void EditWidget::Mirror(Property property) {
  if (property == Property::Text) {
    field_->setText(QString::fromStdString(edit_.Text()));
    return;
  }
  ChildPeer::Mirror(property);
}

void EditWidget::ApplyColors() {
  QPalette palette = field_->palette();
  palette.setColor(QPalette::Base, QtColor(edit_.Color()));
  palette.setColor(QPalette::Text, QtColor(edit_.Font().Color));
  field_->setPalette(palette);
}

}  // namespace platform::qt
