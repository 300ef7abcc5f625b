#include "platform/qt/ShortcutKeys.h"

#include <cstdlib>
#include <utility>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <xcb/xcb.h>

#include "platform/qt/VirtualKeys.h"
#include "platform/qt/wayland/WaylandScreen.h"

namespace platform::qt {

ShortcutKeys::ShortcutKeys(TForm& form, QWidget& window) : QObject(&window), form_(form), window_(window) {
  qApp->installEventFilter(this);
}

// A key held down repeats: one press is one action, as one click is.
bool ShortcutKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  if (static_cast<QWidget*>(watched)->window() != &window_) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const auto code = VirtualKey(*key);
  if (!code) return false;
  const TShortcut pressed{*code, ShiftStateOf(key->modifiers())};
  if (key->isAutoRepeat()) return form_.HasShortcut(pressed);
  return form_.KeyPressed(pressed);
}

namespace {

constexpr std::uint32_t kKeysymF1 = 0xFFBE;

// The X keysym of a virtual key: function keys, digits and letters.
std::uint32_t Keysym(std::uint16_t key) {
  if (key >= 0x70 && key <= 0x87) return kKeysymF1 + (key - 0x70);
  if ((key >= '0' && key <= '9')) return key;
  if (key >= 'A' && key <= 'Z') return key - 'A' + 'a';
  return 0;
}

xcb_connection_t* Connection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The first key code whose keysyms hold `keysym`, 0 when none does.
std::uint8_t KeyCodeOf(xcb_connection_t* connection, std::uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
  if (!mapping) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
  const int perCode = mapping->keysyms_per_keycode;
  std::uint8_t found = 0;
  for (int code = 0; code < count && !found; ++code) {
    for (int i = 0; i < perCode; ++i) {
      if (syms[code * perCode + i] == keysym) {
        found = static_cast<std::uint8_t>(setup->min_keycode + code);
        break;
      }
    }
  }
  std::free(mapping);
  return found;
}

std::uint16_t X11Modifiers(unsigned shift) {
  std::uint16_t modifiers = 0;
  if (shift & ssShift) modifiers |= XCB_MOD_MASK_SHIFT;
  if (shift & ssCtrl) modifiers |= XCB_MOD_MASK_CONTROL;
  if (shift & ssAlt) modifiers |= XCB_MOD_MASK_1;
  return modifiers;
}

// Caps Lock and Num Lock change the state a key comes with: the key is grabbed with each.
constexpr std::uint16_t kLocks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

}  // namespace

GlobalKeys::~GlobalKeys() {
  if (filtering_ && qApp) qApp->removeNativeEventFilter(this);
}

bool GlobalKeys::Grab(TForm& form, TShortcut key) {
  if (WaylandScreen::IsWaylandSession()) return false;
  xcb_connection_t* connection = Connection();
  if (!connection) return false;
  const std::uint32_t keysym = Keysym(key.Key);
  const std::uint8_t code = keysym ? KeyCodeOf(connection, keysym) : 0;
  if (!code) return false;
  const std::uint16_t modifiers = X11Modifiers(key.Shift);
  for (const std::uint16_t locks : kLocks) {
    const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection, 1, Root(connection), modifiers | locks, code,
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
      std::free(error);
      for (const std::uint16_t undo : kLocks) xcb_ungrab_key(connection, code, Root(connection), modifiers | undo);
      xcb_flush(connection);
      return false;
    }
  }
  grabbed_.push_back({&form, key, code, modifiers, false});
  if (!filtering_) {
    qApp->installNativeEventFilter(this);
    filtering_ = true;
  }
  return true;
}

bool GlobalKeys::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const auto kind = event->response_type & 0x7F;
  if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
  // Press and release events share one layout.
  const auto* press = static_cast<const xcb_key_press_event_t*>(message);
  const std::uint16_t held = press->state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
  for (Grabbed& grabbed : grabbed_) {
    if (press->event != press->root || press->detail != grabbed.KeyCode) continue;
    // A key held down repeats its press alone (Qt asks for detectable repeats): one action.
    if (kind == XCB_KEY_RELEASE) {
      grabbed.Down = false;
      return true;
    }
    if (held != grabbed.Modifiers) continue;
    if (!std::exchange(grabbed.Down, true)) grabbed.Form->GlobalKeyPressed(grabbed.Key);
    return true;
  }
  return false;
}

}  // namespace platform::qt
