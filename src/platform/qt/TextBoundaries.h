#pragma once
// The text around an offset, by character, word, sentence or line, for the text interfaces that
// assistive technologies read (Orca asks for the word at the caret on every Ctrl+Left).
//
// Qt 6.4's own answer loops for ever when the search runs into the end of the text (the word at
// the end of "1500", offset 4): it waits for a boundary past the end, which never comes. These
// answer at any offset, clamped to the text, in the same terms.

#include <QAccessible>
#include <QString>

namespace platform::qt {

QString TextAtOffset(const QString& text, int offset, QAccessible::TextBoundaryType boundary, int* start, int* end);
QString TextBeforeOffset(const QString& text, int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end);
QString TextAfterOffset(const QString& text, int offset, QAccessible::TextBoundaryType boundary, int* start,
                        int* end);

}  // namespace platform::qt
