#include "platform/qt/VirtualKeys.h"

namespace platform::qt {

namespace {

// X11's key codes of the digit row, 1 to 9 then 0 (evdev's, which every X server today uses).
constexpr quint32 kFirstDigitKeyCode = 10, kZeroKeyCode = 19;

}  // namespace

std::optional<std::uint16_t> VirtualKey(const QKeyEvent& event) {
  const int key = event.key();
  const bool keypad = event.modifiers() & Qt::KeypadModifier;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<std::uint16_t>((keypad ? 0x60 : 0x30) + key - Qt::Key_0);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<std::uint16_t>(0x41 + key - Qt::Key_A);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<std::uint16_t>(0x70 + key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: break;
  }
  const quint32 code = event.nativeScanCode();
  if (!keypad && code >= kFirstDigitKeyCode && code < kZeroKeyCode) {
    return static_cast<std::uint16_t>('1' + code - kFirstDigitKeyCode);
  }
  if (!keypad && code == kZeroKeyCode) return static_cast<std::uint16_t>('0');
  return std::nullopt;
}

unsigned ShiftStateOf(Qt::KeyboardModifiers modifiers) {
  unsigned shift = ssNone;
  if (modifiers & Qt::ShiftModifier) shift |= ssShift;
  if (modifiers & Qt::AltModifier) shift |= ssAlt;
  if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
  return shift;
}

}  // namespace platform::qt
