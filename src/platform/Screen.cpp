#include "platform/Screen.h"

#include "platform/Toolkit.h"

namespace platform {

int TScreen::Width() const { return toolkit_.ScreenSize().Width; }
int TScreen::Height() const { return toolkit_.ScreenSize().Height; }

}  // namespace platform
