#pragma once
// The pointer as the toolkit reports it.

#include "platform/Graphics.h"

namespace platform {

class WinApi;

class TMouse {
 public:
  explicit TMouse(WinApi& api) : api_(api) {}
  // Screen coordinates. Raises EOSError, with the system's code and text, when the system
  // cannot tell (for example while the desktop is locked).
  TPoint CursorPos() const;

 private:
  WinApi& api_;
};

// The operating-system error for a failed call: "Erreur Win32.  Code : %d.\n%s".
[[noreturn]] void RaiseLastOSError(WinApi& api);

}  // namespace platform
