#include "platform/qt/TextBoundaries.h"

#include <algorithm>
#include <vector>

#include <QTextBoundaryFinder>

namespace platform::qt {

namespace {

// Where the pieces of the text begin and end, 0 and the length included, in order. A word or
// sentence boundary counts where a word or sentence begins or ends; a line and a paragraph are
// the whole text, as every field here is a single line.
std::vector<int> Boundaries(const QString& text, QAccessible::TextBoundaryType boundary) {
  std::vector<int> found{0};
  const auto finderType = [boundary] {
    switch (boundary) {
      case QAccessible::WordBoundary: return QTextBoundaryFinder::Word;
      case QAccessible::SentenceBoundary: return QTextBoundaryFinder::Sentence;
      default: return QTextBoundaryFinder::Grapheme;
    }
  }();
  const bool whole = boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary ||
                     boundary == QAccessible::NoBoundary;
  if (!whole && !text.isEmpty()) {
    QTextBoundaryFinder finder(finderType, text);
    const auto items = QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem;
    // Each step moves on or ends the walk: the end of the text stops it.
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) {
      if (finderType == QTextBoundaryFinder::Grapheme || (finder.boundaryReasons() & items)) {
        found.push_back(static_cast<int>(at));
      }
    }
  }
  if (text.size() > 0) found.push_back(static_cast<int>(text.size()));
  return found;
}

// The piece [start, end) that holds `offset`; at the end of the text, the empty piece there.
std::pair<int, int> PieceAt(const std::vector<int>& boundaries, int offset) {
  const auto after = std::upper_bound(boundaries.begin(), boundaries.end(), offset);
  if (after == boundaries.end()) return {boundaries.back(), boundaries.back()};
  return {*(after - 1), *after};
}

QString Piece(const QString& text, std::pair<int, int> piece, int* start, int* end) {
  *start = piece.first;
  *end = piece.second;
  return text.mid(piece.first, piece.second - piece.first);
}

int Clamped(const QString& text, int offset) { return std::clamp(offset, 0, static_cast<int>(text.size())); }

}  // namespace

QString TextAtOffset(const QString& text, int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) {
  return Piece(text, PieceAt(Boundaries(text, boundary), Clamped(text, offset)), start, end);
}

QString TextBeforeOffset(const QString& text, int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) {
  const std::vector<int> boundaries = Boundaries(text, boundary);
  const int at = PieceAt(boundaries, Clamped(text, offset)).first;
  if (at == 0) return Piece(text, {0, 0}, start, end);
  return Piece(text, PieceAt(boundaries, at - 1), start, end);
}

QString TextAfterOffset(const QString& text, int offset, QAccessible::TextBoundaryType boundary, int* start,
                        int* end) {
  const std::vector<int> boundaries = Boundaries(text, boundary);
  const int next = PieceAt(boundaries, Clamped(text, offset)).second;
  return Piece(text, PieceAt(boundaries, next), start, end);
}

}  // namespace platform::qt
