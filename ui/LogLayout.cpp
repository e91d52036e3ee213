/*
 * Lays out log lines one at a time, on demand, and answers from those layouts where rows,
 * characters and words lie. laid() wraps a line the first time it is needed and caches it by line
 * number; the geometry queries build on that. The scroll position comes in as a Top, a line and a
 * row inside it, and y values are found by adding or subtracting block heights from there, so the
 * cost follows the distance walked, not the length of the log. Because the cache knows lines by
 * number alone, it must be told through the forget functions when the text changes.
 */
#include "LogLayout.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <climits>

namespace {

// Laid-out lines kept between paints; beyond this the cache starts again.
constexpr std::size_t keptLayouts = 1024;

}  // namespace

LogLayout::LogLayout(const LogLines& lines, QPaintDevice* paintDevice) : text(lines), device(paintDevice)
{
    // QTextDocument's default text option.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(80);
}

LogLayout::~LogLayout() = default;

void LogLayout::setFont(const QFont& newFont)
{
    font = newFont;
    forget();
}

void LogLayout::setViewport(int newWidth, int newHeight)
{
    // Only the width decides where rows break, so a change of height keeps the cached layouts.
    if (newWidth != width)
        forget();
    width = newWidth;
    height = newHeight;
}

void LogLayout::forget() { cache.clear(); }

// Enough when a single line's text changed and no line was added or taken away.
void LogLayout::forget(std::size_t line) { cache.erase(line); }

void LogLayout::forgetFrom(std::size_t line)
{
    // Adding or removing lines shifts the number of each later line, so entries from there on
    // would describe the wrong text; those before it stay valid.
    std::erase_if(cache, [line](const auto& laidLine) { return laidLine.first >= line; });
}

void LogLayout::trim()
{
    // Trimming is a call of its own and not part of laid(), because the queries hold references
    // into the cache that clearing it would leave dangling.
    if (cache.size() > keptLayouts)
        forget();
}

// As QPlainTextDocumentLayout lays out a block: rows as wide as the viewport
// less the margins, leading included, the block as tall as its rows'
// bounding rectangle.
const LogLayout::LaidLine& LogLayout::laid(std::size_t line) const
{
    const auto found = cache.find(line);
    if (found != cache.end())
        return found->second;
    LaidLine laidLine;
    laidLine.layout = std::make_unique<QTextLayout>(text.line(line), font, device);
    QTextLayout& layout = *laidLine.layout;
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    // Until the viewport has a width, rows are practically endless and nothing wraps.
    const qreal rowWidth = width > 0 ? qreal(width) : qreal(INT_MAX);
    qreal y = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine row = layout.createLine();
        if (!row.isValid())
            break;
        row.setLeadingIncluded(true);
        row.setLineWidth(rowWidth - 2 * margin);
        // Rows start at the margin, so the x values that cursorToX gives and xToCursor takes
        // already include it.
        row.setPosition(QPointF(margin, y));
        y += row.height();
        // Negative leading draws the next row closer by whole pixels: -1.5 is rounded up to -1, so
        // y goes back by 1.
        if (row.leading() < 0)
            y += qCeil(row.leading());
    }
    layout.endLayout();
    laidLine.height = layout.boundingRect().bottom();
    return cache.emplace(line, std::move(laidLine)).first->second;
}

QTextLayout& LogLayout::laidOut(std::size_t line) const { return *laid(line).layout; }

qreal LogLayout::blockHeight(std::size_t line) const
{
    // The bottom margin is added here and not cached with the line, since a line stops being the
    // last one as soon as another follows it.
    return laid(line).height + (line + 1 == text.lineCount() ? margin : 0);
}

qreal LogLayout::topOffset(const Top& at) const
{
    if (at.row > 0)
        return -laidOut(at.line).lineAt(at.row - 1).naturalTextRect().bottom();
    return at.line == 0 ? margin : 0;
}

// As QPlainTextEdit finds its scroll range: rows counted up from the end
// while they fit, less the bottom margin and a pixel; the top row may lie
// inside a wrapped line.
LogLayout::Top LogLayout::endTop() const
{
    const qreal visible = height - margin - 1;
    // The text must hold at least one line, or this index would wrap around.
    const std::size_t last = text.lineCount() - 1;
    qreal y = 0;
    for (std::size_t line = last;; --line) {
        y += blockHeight(line);
        // With a height of 100, a margin of 4 and one-row lines of 30, visible is 95 and the sums
        // run 34, 64, 94, 124. The fourth line from the end overshoots by 29 and its only row
        // starts above that, so the line after it becomes the top.
        if (y > visible) {
            const QTextLayout& layout = laidOut(line);
            int row = 0;
            while (row < layout.lineCount() && layout.lineAt(row).naturalTextRect().top() < y - visible)
                ++row;
            if (row < layout.lineCount())
                return {line, row};
            if (line < last)
                return {line + 1, 0};
            // Reached when the last line alone overshoots and none of its rows starts low enough;
            // its last row is then the top.
            return {last, layout.lineCount() - 1};
        }
        // The whole text fits, so the range ends at the very first row.
        if (line == 0)
            return {};
    }
}

// As QPlainTextEdit's hit test: the block under the point, walking from the
// top line, then the row, then the place between characters nearest x.
LogPosition LogLayout::positionAt(const Top& at, QPointF point) const
{
    std::size_t line = at.line;
    qreal y = topOffset(at);
    qreal blockTall = blockHeight(line);
    // The walk stops at the last line, so a point below the text still lands in it.
    while (line + 1 < text.lineCount() && y + blockTall <= point.y()) {
        y += blockTall;
        ++line;
        blockTall = blockHeight(line);
    }
    while (line > 0 && y > point.y()) {
        --line;
        y -= blockHeight(line);
    }
    const QTextLayout& layout = laidOut(line);
    const QPointF inBlock = point - QPointF(0, y);
    int column = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine row = layout.lineAt(i);
        const QRectF rect = row.naturalTextRect();
        // Rows above the point push the column to their end and rows below it hold it at their
        // start. A point under rows of 10 and 8 characters goes to 10 and then 18, the end of the
        // line.
        if (rect.top() > inBlock.y()) {
            column = std::min(column, row.textStart());
        } else if (rect.bottom() <= inBlock.y()) {
            column = std::max(column, row.textStart() + row.textLength());
        } else {
            column = row.xToCursor(inBlock.x(), QTextLine::CursorBetweenCharacters);
            break;
        }
    }
    return {line, std::min<qsizetype>(column, layout.text().size())};
}

std::optional<std::size_t> LogLayout::lineToShow(const Top& at, const Top& end, const LogPosition& shown) const
{
    const QTextLine row = laidOut(shown.line).lineForTextPosition(int(shown.column));
    const int rowNumber = row.isValid() ? row.lineNumber() : 0;
    // A row above the viewport is shown by making its line the top one; a row below is brought in
    // by the smallest scroll that works, and an empty result means no scroll is needed.
    if (shown.line < at.line || (shown.line == at.line && rowNumber < at.row)) {
        std::size_t line = shown.line;
        if (line >= end.line && rowNumber < end.row && line > 0)
            --line;
        return line;
    }
    // The first line from which the row still ends inside the viewport.
    qreal rowsHeight = row.isValid() ? row.y() + row.height() : 0;
    std::size_t first = shown.line;
    while (first > at.line && rowsHeight + blockHeight(first - 1) <= height) {
        rowsHeight += blockHeight(first - 1);
        --first;
    }
    if (first > at.line || (first == at.line && rowsHeight + topOffset(at) > height))
        return first == at.line ? first + 1 : first;
    return std::nullopt;
}

std::optional<qreal> LogLayout::shownTop(const Top& at, std::size_t line) const
{
    if (line < at.line || line >= text.lineCount())
        return std::nullopt;
    qreal y = topOffset(at);
    for (std::size_t above = at.line; above < line; ++above) {
        y += blockHeight(above);
        // Gives up once the sum has left the viewport, so asking for a far line costs no more than
        // the lines on screen.
        if (y > height)
            return std::nullopt;
    }
    return y;
}

// The walk from the top line costs the lines in between.
qreal LogLayout::rowY(const Top& at, const LogPosition& position) const
{
    // Unlike shownTop this also answers for rows outside the viewport, walking either way; a row
    // above it gets a negative y.
    std::size_t line = at.line;
    qreal y = topOffset(at);
    for (; line < position.line; ++line)
        y += blockHeight(line);
    while (line > position.line) {
        --line;
        y -= blockHeight(line);
    }
    const QTextLine row = laidOut(position.line).lineForTextPosition(int(position.column));
    return y + (row.isValid() ? row.y() : 0);
}

QRectF LogLayout::caretRect(const Top& at, const LogPosition& position, int caretWidth) const
{
    // An empty rectangle tells that the line begins outside the range shownTop covers, so there is
    // nothing to draw.
    const std::optional<qreal> y = shownTop(at, position.line);
    if (!y)
        return QRectF();
    const QTextLine row = laidOut(position.line).lineForTextPosition(int(position.column));
    if (!row.isValid())
        return QRectF();
    return QRectF(row.cursorToX(int(position.column)), *y + row.y(), caretWidth, row.height());
}

QRectF LogLayout::characterRect(const Top& at, const LogPosition& position) const
{
    const std::optional<qreal> y = shownTop(at, position.line);
    if (!y)
        return QRectF();
    const QTextLayout& layout = laidOut(position.line);
    const QTextLine row = layout.lineForTextPosition(int(position.column));
    if (!row.isValid())
        return QRectF();
    const qreal x = row.cursorToX(int(position.column));
    // At the end of a line there is no next character to measure to, and in right-to-left text the
    // next x lies to the left; the lower bound of 1 keeps the rectangle from being empty in both
    // cases.
    const qreal next = position.column < layout.text().size() ? row.cursorToX(int(position.column + 1)) : x;
    return QRectF(x, *y + row.y(), std::max<qreal>(next - x, 1), row.height());
}

qreal LogLayout::xOf(const LogPosition& position) const
{
    const QTextLine row = laidOut(position.line).lineForTextPosition(int(position.column));
    return row.isValid() ? row.cursorToX(int(position.column)) : margin;
}

int LogLayout::rowOf(const LogPosition& position) const
{
    const QTextLine row = laidOut(position.line).lineForTextPosition(int(position.column));
    return row.isValid() ? row.lineNumber() : 0;
}

LogPosition LogLayout::rowMove(const LogPosition& from, int rows, qreal x) const
{
    const QTextLayout& layout = laidOut(from.line);
    const QTextLine row = layout.lineForTextPosition(int(from.column));
    // Crosses one line boundary at most: 3 rows down from a one-row line lands on the first row of
    // the next line. At either end of the text the position comes back unchanged, which
    // LogCursor::move uses to extend a selection to the start or end.
    const int target = (row.isValid() ? row.lineNumber() : 0) + rows;
    if (target >= 0 && target < layout.lineCount())
        return {from.line, layout.lineAt(target).xToCursor(x)};
    if (target < 0) {
        if (from.line == 0)
            return from;
        const QTextLayout& above = laidOut(from.line - 1);
        // Even an empty line has one row, so asking for the last row or for row 0 is valid.
        return {from.line - 1, above.lineAt(above.lineCount() - 1).xToCursor(x)};
    }
    if (from.line + 1 >= text.lineCount())
        return from;
    return {from.line + 1, laidOut(from.line + 1).lineAt(0).xToCursor(x)};
}

LogPosition LogLayout::rowStart(const LogPosition& from) const
{
    const QTextLine row = laidOut(from.line).lineForTextPosition(int(from.column));
    return {from.line, row.isValid() ? row.textStart() : 0};
}

LogPosition LogLayout::rowEnd(const LogPosition& from) const
{
    const QTextLayout& layout = laidOut(from.line);
    const QTextLine row = layout.lineForTextPosition(int(from.column));
    if (!row.isValid())
        return from;
    qsizetype end = row.textStart() + row.textLength();
    // A wrapped row includes the space it broke at, and the column after that space already
    // belongs to the next row. For a row "hello " from column 0 the end is therefore 5, not 6,
    // which keeps the caret on its row.
    if (row.lineNumber() < layout.lineCount() - 1 && end > 0 && layout.text().at(end - 1).isSpace())
        --end;
    return {from.line, end};
}

LogPosition LogLayout::previousCharacter(const LogPosition& from) const
{
    // Steps over a whole character as the reader sees it, such as a letter with its accents. A
    // line break counts as one step, and at the start of the text the position is returned
    // unchanged, which selectForRemoval takes as nothing to remove.
    if (from.column > 0)
        return {from.line, laidOut(from.line).previousCursorPosition(int(from.column))};
    return from.line == 0 ? from : LogPosition{from.line - 1, text.lineLength(from.line - 1)};
}

LogPosition LogLayout::nextCharacter(const LogPosition& from) const
{
    if (from.column < text.lineLength(from.line))
        return {from.line, laidOut(from.line).nextCursorPosition(int(from.column))};
    return from.line + 1 < text.lineCount() ? LogPosition{from.line + 1, 0} : from;
}

LogPosition LogLayout::wordStart(const LogPosition& from) const
{
    // From column 0 only the line break is crossed; the word above takes a second move.
    if (from.column == 0)
        return previousCharacter(from);
    return {from.line, laidOut(from.line).previousCursorPosition(int(from.column), QTextLayout::SkipWords)};
}

LogPosition LogLayout::wordEnd(const LogPosition& from) const
{
    if (from.column >= text.lineLength(from.line))
        return nextCharacter(from);
    // Skips the spaces after the word as well: in "hello world" it goes from 0 to 6, not 5.
    return {from.line, laidOut(from.line).nextCursorPosition(int(from.column), QTextLayout::SkipWords)};
}

// Asked of a document that holds the line alone.
std::pair<LogPosition, LogPosition> LogLayout::wordAt(const LogPosition& at) const
{
    // Word selection belongs to QTextCursor, which needs a document. With one line in it,
    // positions in the document equal columns in the line.
    QTextDocument line(text.line(at.line));
    QTextCursor cursor(&line);
    cursor.setPosition(int(at.column));
    cursor.select(QTextCursor::WordUnderCursor);
    return {{at.line, cursor.selectionStart()}, {at.line, cursor.selectionEnd()}};
}

// The start or end of the word under x, whichever is nearer, with the x of
// the word's start.
std::optional<std::pair<LogPosition, qreal>> LogLayout::nearestWordEdge(const LogPosition& at, qreal x) const
{
    QTextDocument line(text.line(at.line));
    QTextCursor cursor(&line);
    cursor.setPosition(int(at.column));
    if (!cursor.movePosition(QTextCursor::StartOfWord))
        return std::nullopt;
    const int start = cursor.position();
    if (!cursor.movePosition(QTextCursor::EndOfWord))
        return std::nullopt;
    const int end = cursor.position();
    const QTextLayout& layout = laidOut(at.line);
    const QTextLine row = layout.lineForTextPosition(start);
    // Without a word, or with one whose ends lie on different rows, there is no single stretch of
    // x to compare with.
    if (!row.isValid() || end == start || layout.lineForTextPosition(end).textStart() != row.textStart())
        return std::nullopt;
    const qreal startX = row.cursorToX(start);
    const qreal endX = row.cursorToX(end);
    if (x < startX || x > endX)
        return std::nullopt;
    // For a word from x 40 to 80, an x of 55 is 15 from the start and 25 from the end and gives
    // the start; at 60 the distances tie and the end is taken.
    return std::pair{LogPosition{at.line, x - startX < endX - x ? start : end}, startX};
}
