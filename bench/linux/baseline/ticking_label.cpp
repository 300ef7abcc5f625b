// The yardstick of bench/linux/wayland.py: a plain X11 Qt window of tambrel's size whose one label
// changes every 100 ms, and nothing else: no pointer read, no screen read, no screen cast. On a
// Wayland desktop it costs the compositor what any X11 window redrawn ten times a second does.
// Built by wayland.py:
//     g++ -O2 -fPIC ticking_label.cpp $(pkg-config --cflags --libs Qt6Widgets)

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWindow>
#include <QWidget>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("ticking label");
  window.setFixedSize(296, 330);
  QLabel label(&window);
  label.setGeometry(228, 5, 60, 16);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { label.setText(QString::number(++ticks % 1000)); });
  timer.start(100);
  window.show();
  // Above the others once mapped, as tambrel asks: a window mapped with the hint can stay under a
  // fullscreen one.
  QTimer::singleShot(500, [&] {
    const Qt::WindowFlags flags = window.windowFlags() | Qt::WindowStaysOnTopHint;
    window.overrideWindowFlags(flags);
    window.windowHandle()->setFlags(flags);
  });
  return application.exec();
}
