#pragma once
// A key with its modifiers, as a form's shortcut or a desktop-wide one. Keys are Windows virtual-key
// codes ('1', 'M', 0x77 for F8), whatever the backend.

#include <cstdint>
#include <string>

namespace platform {

enum ShiftState : unsigned { ssNone = 0, ssShift = 1, ssAlt = 2, ssCtrl = 4 };

struct TShortcut {
  std::uint16_t Key = 0;
  unsigned Shift = ssNone;
  bool operator==(const TShortcut&) const = default;
};

constexpr std::uint16_t vkF8 = 0x77;

// As readers and menus spell it: "Alt+1", "Ctrl+Maj+F8".
std::string ShortcutText(TShortcut shortcut);

}  // namespace platform
