#pragma once
// The pictures built into the program, by resource name ("ARROW", "PALETTE", "MAINICON").

#include <string>

#include <QPixmap>

namespace platform::qt {

// The bitmap with the colour of its bottom-left pixel made transparent.
QPixmap TransparentPicture(const std::string& resource);

}  // namespace platform::qt
