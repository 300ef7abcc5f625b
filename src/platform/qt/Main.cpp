// build/linux/tambrel: the program on the Linux desktop.

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <xcb/xcb.h>

#include "app/Program.h"
#include "platform/qt/QtToolkit.h"

namespace {

// Qt would abort on a display it cannot open, with advice to reinstall: the display is opened
// once before, a local connection of a fraction of a millisecond. It stays open until Qt has its
// own, or a server with no other client would reset in between and refuse Qt.
xcb_connection_t* OpenDisplay() {
  const QByteArray display = qgetenv("DISPLAY");
  char* host = nullptr;
  int number = 0;
  int screen = 0;
  const bool wellFormed = !display.isEmpty() && xcb_parse_display(display.constData(), &host, &number, &screen);
  std::free(host);
  if (!wellFormed) return nullptr;
  xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
  if (xcb_connection_has_error(connection) == 0) return connection;
  xcb_disconnect(connection);
  return nullptr;
}

// Started without a session (from su, as root), XDG_RUNTIME_DIR is unset: Qt says so as it looks
// for a file there at its start, then takes a folder of its own in /tmp. The program keeps nothing
// in that folder, so the warning says nothing that matters to its user.
QtMessageHandler qtMessages = nullptr;

void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  qtMessages(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  // Each repaint through shared memory ends with a round trip through Qt's event reader thread,
  // which then wakes this one; the sampling tick repaints its countdown ten times a second, a few
  // small labels that go as cheaply in the request itself.
  qputenv("QT_XCB_NO_MITSHM", "1");
  // Under Wayland the program runs through XWayland: reading a screen pixel and staying on top
  // are X11's to give.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  xcb_connection_t* display = nullptr;
  if (qgetenv("QT_QPA_PLATFORM") == "xcb" && !(display = OpenDisplay())) {
    std::fputs("tambrel : aucun écran X11 accessible (DISPLAY) ; Tambrel a besoin d'un serveur X11 ou de XWayland.\n",
               stderr);
    return 1;
  }
  qtMessages = qInstallMessageHandler(QuietMessages);
  QApplication application(argc, argv);
  if (display) xcb_disconnect(display);
  // The colour dialog's, message boxes' and fields' context menus' own words in the user's
  // language, as Windows shows its own dialogs: qtbase_<language>.qm from Qt's translations
  // (Debian's qt6-translations-l10n, which the package depends on).
  QTranslator dialogs;
  if (dialogs.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&dialogs);
  }
  platform::qt::QtToolkit toolkit;
  return RunProgram(toolkit);
}
