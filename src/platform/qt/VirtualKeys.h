#pragma once
// Qt's keys as the program knows them: Windows virtual-key codes, and the modifiers held.

#include <cstdint>
#include <optional>

#include <QKeyEvent>

#include "platform/Shortcut.h"

namespace platform::qt {

// The code of the key itself, whatever the layout makes of it: the digit row gives its digits
// on a French keyboard too, as Windows' codes do.
std::optional<std::uint16_t> VirtualKey(const QKeyEvent& event);
unsigned ShiftStateOf(Qt::KeyboardModifiers modifiers);

}  // namespace platform::qt
