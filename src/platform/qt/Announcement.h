#pragma once
// What screen readers say once, whatever has the focus: a notification on the form's surface,
// shown anew for each text. Qt 6.4 has no announcement of its own; Orca says a notification that
// AT-SPI reports as showing, and reads its name.

#include <QString>

class QWidget;

namespace platform::qt {

void Announce(QWidget& surface, const QString& text);
// The notification's interface, for Qt's factory of interfaces; null for any other object.
bool IsAnnouncement(const QWidget* widget);

}  // namespace platform::qt
