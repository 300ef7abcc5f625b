#pragma once
// The form's keys, delivered to it before the widget with the focus sees them (TForm::KeyPressed),
// and the desktop-wide ones grabbed on the X server's root window (TForm::GlobalKeyPressed).

#include <cstdint>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QObject>

#include "platform/Form.h"

class QWidget;

namespace platform::qt {

class ShortcutKeys final : public QObject {
 public:
  // Lives as long as `window`, whose keys it watches.
  ShortcutKeys(TForm& form, QWidget& window);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TForm& form_;
  QWidget& window_;
};

// Keys grabbed from every X11 client. Under Wayland the X server only sees the keys that go to
// X11 windows, so nothing is grabbed there.
class GlobalKeys final : public QAbstractNativeEventFilter {
 public:
  ~GlobalKeys() override;
  // False when the desktop is not X11, the key has no key code, or another client holds it.
  bool Grab(TForm& form, TShortcut key);
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  struct Grabbed {
    TForm* Form;
    TShortcut Key;
    std::uint8_t KeyCode;
    std::uint16_t Modifiers;
    bool Down;
  };
  std::vector<Grabbed> grabbed_;
  bool filtering_ = false;
};

}  // namespace platform::qt
