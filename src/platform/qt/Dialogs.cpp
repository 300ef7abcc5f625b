// The colour chooser and the message boxes, modal to the main window.

#include <QColorDialog>
#include <QMessageBox>

#include "platform/qt/Appearance.h"
#include "platform/qt/QtToolkit.h"

namespace platform::qt {

// Qt's own dialog, which shows the colour editor always (the full-open option asks for nothing
// more) and takes any colour; it has no help button. The desktop's dialog may have no custom
// colours, so it is not asked for.
bool QtToolkit::RunColorDialog(ColorDialogRequest& request) {
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, RgbToQt(request.CustomColors[static_cast<std::size_t>(i)]));
  QColorDialog dialog(RgbToQt(request.Color), MainWindow());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  request.Color = QtToRgb(dialog.selectedColor());
  for (int i = 0; i < 16; ++i) request.CustomColors[static_cast<std::size_t>(i)] = QtToRgb(QColorDialog::customColor(i));
  return true;
}

void QtToolkit::ShowMessageBox(const std::string& caption, const std::string& text, BoxIcon icon) {
  QMessageBox box(icon == BoxIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok, MainWindow());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace platform::qt
