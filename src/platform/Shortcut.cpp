#include "platform/Shortcut.h"

namespace platform {

std::string ShortcutText(TShortcut shortcut) {
  std::string text;
  if (shortcut.Shift & ssCtrl) text += "Ctrl+";
  if (shortcut.Shift & ssShift) text += "Maj+";
  if (shortcut.Shift & ssAlt) text += "Alt+";
  if (shortcut.Key >= 0x70 && shortcut.Key <= 0x87) return text + "F" + std::to_string(shortcut.Key - 0x70 + 1);
  return text + static_cast<char>(shortcut.Key);
}

}  // namespace platform
