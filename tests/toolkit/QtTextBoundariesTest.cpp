// The text around an offset that readers ask for: every offset answers, the end included, with the
// piece Qt's own answer gives where that one ends.

#include <gtest/gtest.h>

#include <QString>

#include "platform/qt/TextBoundaries.h"

namespace {

using platform::qt::TextAfterOffset;
using platform::qt::TextAtOffset;
using platform::qt::TextBeforeOffset;

struct Piece {
  QString text;
  int start, end;
  bool operator==(const Piece&) const = default;
};

void PrintTo(const Piece& piece, std::ostream* out) {
  *out << '"' << piece.text.toStdString() << "\" [" << piece.start << ", " << piece.end << ")";
}

template <class Call>
Piece Ask(Call call, const QString& text, int offset, QAccessible::TextBoundaryType boundary) {
  Piece piece;
  piece.text = call(text, offset, boundary, &piece.start, &piece.end);
  return piece;
}

TEST(QtTextBoundariesTest, WordsAroundEachOffsetTheEndIncluded) {
  const QString delay = "1500";
  const QString rgb = "255,128,  5";
  struct Case {
    const QString& text;
    int offset;
    Piece at, before, after;
  };
  const Case cases[] = {
      {delay, 0, {"1500", 0, 4}, {"", 0, 0}, {"", 4, 4}},
      {delay, 2, {"1500", 0, 4}, {"", 0, 0}, {"", 4, 4}},
      {delay, 4, {"", 4, 4}, {"1500", 0, 4}, {"", 4, 4}},   // the word at the end: Qt 6.4 hangs
      {delay, 99, {"", 4, 4}, {"1500", 0, 4}, {"", 4, 4}},  // past the end: clamped
      {delay, -5, {"1500", 0, 4}, {"", 0, 0}, {"", 4, 4}},
      // A comma between digits belongs to the number, as Unicode's word rules have it.
      {rgb, 0, {"255,128", 0, 7}, {"", 0, 0}, {",  ", 7, 10}},
      {rgb, 3, {"255,128", 0, 7}, {"", 0, 0}, {",  ", 7, 10}},
      {rgb, 10, {"5", 10, 11}, {",  ", 7, 10}, {"", 11, 11}},
      {rgb, 11, {"", 11, 11}, {"5", 10, 11}, {"", 11, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + " at " + std::to_string(c.offset));
    EXPECT_EQ(Ask(TextAtOffset, c.text, c.offset, QAccessible::WordBoundary), c.at);
    EXPECT_EQ(Ask(TextBeforeOffset, c.text, c.offset, QAccessible::WordBoundary), c.before);
    EXPECT_EQ(Ask(TextAfterOffset, c.text, c.offset, QAccessible::WordBoundary), c.after);
  }
}

TEST(QtTextBoundariesTest, CharactersLinesAndEmptyTexts) {
  EXPECT_EQ(Ask(TextAtOffset, "#hexa", 1, QAccessible::CharBoundary), (Piece{"h", 1, 2}));
  EXPECT_EQ(Ask(TextAtOffset, "#hexa", 5, QAccessible::CharBoundary), (Piece{"", 5, 5}));
  EXPECT_EQ(Ask(TextBeforeOffset, "#hexa", 5, QAccessible::CharBoundary), (Piece{"a", 4, 5}));
  EXPECT_EQ(Ask(TextAtOffset, "#hexa", 5, QAccessible::LineBoundary), (Piece{"", 5, 5}));
  EXPECT_EQ(Ask(TextAtOffset, "#hexa", 2, QAccessible::LineBoundary), (Piece{"#hexa", 0, 5}));
  EXPECT_EQ(Ask(TextAtOffset, "#hexa", 2, QAccessible::SentenceBoundary), (Piece{"#hexa", 0, 5}));
  for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                              QAccessible::LineBoundary, QAccessible::NoBoundary}) {
    EXPECT_EQ(Ask(TextAtOffset, "", 0, boundary), (Piece{"", 0, 0}));
    EXPECT_EQ(Ask(TextBeforeOffset, "", 3, boundary), (Piece{"", 0, 0}));
    EXPECT_EQ(Ask(TextAfterOffset, "", -1, boundary), (Piece{"", 0, 0}));
  }
}

}  // namespace
