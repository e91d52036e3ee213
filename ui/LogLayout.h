#pragma once

#include <QFont>
#include <QRectF>
#include <QTextOption>
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "LogLines.h"

class QPaintDevice;
class QPointF;
class QTextLayout;

// The log box's text laid out as a QPlainTextEdit with WidgetWidth lays out
// its blocks, but only for the lines asked for: each line is one QTextLayout,
// wrapped at the viewport's width, kept until the text, the font or the width
// changes. Every place here is in viewport coordinates, for a view whose top
// is a line and the first of its wrapped rows shown.
class LogLayout {
public:
    // The top of the view.
    struct Top {
        std::size_t line = 0;
        int row = 0;
    };

    LogLayout(const LogLines& lines, QPaintDevice* device);
    ~LogLayout();

    void setFont(const QFont& font);
    void setViewport(int width, int height);
    // Forgets every laid-out line; after a change of the text.
    void forget();
    // Forgets one line; after it grew.
    void forget(std::size_t line);
    // Forgets the lines from `line` on; after an edit there.
    void forgetFrom(std::size_t line);
    // Keeps the cache in bounds; called once a paint.
    void trim();

    QTextLayout& laidOut(std::size_t line) const;
    // The line's block with the document's bottom margin under the last.
    qreal blockHeight(std::size_t line) const;
    // The y of the top line's block: QPlainTextEdit's content offset.
    qreal topOffset(const Top& at) const;
    // The top at which the end of the text sits at the bottom.
    Top endTop() const;
    int viewportHeight() const { return height; }

    LogPosition positionAt(const Top& at, QPointF point) const;
    // The top line that brings the position's row inside the viewport,
    // scrolling by whole lines; none when it is inside already. `end` is
    // endTop().
    std::optional<std::size_t> lineToShow(const Top& at, const Top& end, const LogPosition& position) const;
    // The y of the line's block while the line starts on the screen.
    std::optional<qreal> shownTop(const Top& at, std::size_t line) const;
    // The y of the top of the position's row, on or off the screen.
    qreal rowY(const Top& at, const LogPosition& position) const;
    // The caret's line, or an empty rectangle when its line is not shown.
    QRectF caretRect(const Top& at, const LogPosition& position, int width) const;
    // The character after the position, one pixel wide at a line's end.
    QRectF characterRect(const Top& at, const LogPosition& position) const;
    // The x of the position in its row.
    qreal xOf(const LogPosition& position) const;
    // The row's number within its line.
    int rowOf(const LogPosition& position) const;

    // One wrapped row up (negative) or down, at x; the first row up and the
    // last down stay.
    LogPosition rowMove(const LogPosition& from, int rows, qreal x) const;
    LogPosition rowStart(const LogPosition& from) const;
    // A row broken at a space ends before the space, as QTextCursor has it.
    LogPosition rowEnd(const LogPosition& from) const;
    LogPosition previousCharacter(const LogPosition& from) const;
    LogPosition nextCharacter(const LogPosition& from) const;
    LogPosition wordStart(const LogPosition& from) const;
    LogPosition wordEnd(const LogPosition& from) const;
    // The word a double click selects: QTextCursor's WordUnderCursor.
    std::pair<LogPosition, LogPosition> wordAt(const LogPosition& at) const;
    // The word under x in the position's row, if x is over one.
    std::optional<std::pair<LogPosition, qreal>> nearestWordEdge(const LogPosition& at, qreal x) const;

    // A QTextDocument's margin around its text.
    static constexpr qreal margin = 4;

private:
    struct LaidLine {
        std::unique_ptr<QTextLayout> layout;
        // What QPlainTextEdit's document layout gives the line's block.
        qreal height = 0;
    };
    const LaidLine& laid(std::size_t line) const;

    const LogLines& text;
    QPaintDevice* device;
    QFont font;
    QTextOption option;
    int width = 0;
    int height = 0;
    mutable std::unordered_map<std::size_t, LaidLine> cache;
};
