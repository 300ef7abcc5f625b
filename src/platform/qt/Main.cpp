// build/linux/tambrel: the program on the Linux desktop.

#include <QApplication>

#include "app/Program.h"
#include "platform/qt/QtToolkit.h"

int main(int argc, char** argv) {
  // Under Wayland the program runs through XWayland: reading a screen pixel and staying on top
  // are X11's to give.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);
  platform::qt::QtToolkit toolkit;
  return RunProgram(toolkit);
}
