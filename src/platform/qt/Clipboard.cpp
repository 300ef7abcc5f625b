// The clipboard primitives, on the CLIPBOARD selection.

#include <QClipboard>
#include <QGuiApplication>

#include "platform/qt/QtToolkit.h"

namespace platform::qt {

// Qt reports no failure to take the selection: the clipboard is missing only without a running
// application.
bool QtToolkit::OpenClipboard() {
  clipboardText_.reset();
  return QGuiApplication::clipboard() != nullptr;
}

void QtToolkit::EmptyClipboard() { clipboardText_.reset(); }

void QtToolkit::SetClipboardText(const std::string& text) { clipboardText_ = text; }

// The selection is taken once, with the text; emptied, it is given up.
void QtToolkit::CloseClipboard() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboardText_) {
    clipboard->setText(QString::fromStdString(*clipboardText_), QClipboard::Clipboard);
  } else {
    clipboard->clear(QClipboard::Clipboard);
  }
  clipboardText_.reset();
}

}  // namespace platform::qt
