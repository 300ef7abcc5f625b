#pragma once
// The program's fonts and colours on Linux.

#include <QColor>
#include <QFont>

#include "platform/Graphics.h"

namespace platform {
class TApplication;
}

namespace platform::qt {

// "MS Sans Serif" and Arial become Liberation Sans, whose letters are as wide as Arial's, so the
// texts fill the controls as they were laid out. The height is the character height in pixels.
QFont NativeFont(const TFont& font);

// An RGB colour of the program (red in the low byte) and back.
QColor RgbToQt(TColor rgb);
TColor QtToRgb(const QColor& color);
// Any colour of the program, system colours resolved.
QColor NativeColor(const TApplication& application, TColor color);

}  // namespace platform::qt
