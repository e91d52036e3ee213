/*
 * Holds a caret and an anchor in the log's lines and turns moves, selections and edits into new
 * values of the two. Characters, words and wrapped rows are asked of the layout, whole lines and
 * the text itself of the lines; both are kept by reference and must outlive the cursor. A removal
 * takes two steps: selectForRemoval only widens the selection, and the text goes when that
 * selection is replaced.
 */
#include "LogCursor.h"

#include "LogLayout.h"

LogCursor::LogCursor(LogLines& lines, const LogLayout& textLayout) : text(lines), layout(textLayout) { reset(); }

QString LogCursor::selectedText() const
{
    const auto [from, to] = selection();
    return text.text(from, to);
}

void LogCursor::setPosition(const LogPosition& to, bool keepAnchor)
{
    caret = to;
    if (!keepAnchor)
        anchor = to;
    caretX.reset();
}

void LogCursor::select(const LogPosition& from, const LogPosition& to)
{
    anchor = from;
    caret = to;
    caretX.reset();
}

void LogCursor::selectAll() { select({}, text.end()); }

void LogCursor::reset()
{
    caret = anchor = text.end();
    caretX.reset();
}

qreal LogCursor::keptX() const { return caretX ? *caretX : layout.xOf(caret); }

void LogCursor::move(Move move, bool keepAnchor)
{
    const auto [from, until] = selection();
    LogPosition to = caret;
    bool vertical = false;
    switch (move) {
    case Move::Left:
        // Without Shift a selection collapses to its edge instead of stepping from the caret: with
        // columns 2 to 5 selected, Left gives 2 and Right gives 5.
        to = !keepAnchor && hasSelection() ? from : layout.previousCharacter(caret);
        break;
    case Move::Right:
        to = !keepAnchor && hasSelection() ? until : layout.nextCharacter(caret);
        break;
    case Move::WordLeft:
        to = layout.wordStart(caret);
        break;
    case Move::WordRight:
        to = layout.wordEnd(caret);
        break;
    case Move::Up:
    case Move::Down: {
        const qreal x = keptX();
        to = layout.rowMove(caret, move == Move::Up ? -1 : 1, x);
        // Selecting up from the first row or down from the last goes to the
        // start or the end of the text.
        if (keepAnchor && to == caret)
            to = move == Move::Up ? LogPosition{} : text.end();
        caretX = x;
        vertical = true;
        break;
    }
    case Move::RowStart:
        to = layout.rowStart(caret);
        break;
    case Move::RowEnd:
        to = layout.rowEnd(caret);
        break;
    case Move::LineStart:
        to.column = 0;
        break;
    case Move::LineEnd:
        to.column = text.lineLength(caret.line);
        break;
    case Move::Start:
        to = {};
        break;
    case Move::End:
        to = text.end();
        break;
    }
    // setPosition clears the kept x, so it is saved here and put back after Up or Down. A caret at
    // x 120 that passes a short row ending at 30 thus returns to 120 on the next long one.
    const std::optional<qreal> x = caretX;
    setPosition(to, keepAnchor);
    if (vertical)
        caretX = x;
}

void LogCursor::insert(const QString& inserted)
{
    const auto [from, to] = selection();
    // The caret moves only after replace has returned, so an exception leaves the selection as it
    // was.
    const LogPosition end = text.replace(from, to, inserted);
    caret = anchor = end;
    caretX.reset();
}

bool LogCursor::selectForRemoval(Removal removal)
{
    if (hasSelection())
        return true;
    LogPosition other = caret;
    switch (removal) {
    case Removal::PreviousCharacter:
        // Backspace takes one UTF-16 unit back, or a whole pair.
        if (caret.column > 0) {
            // A letter followed by a combining accent loses just the accent here, while
            // previousCharacter would step over both.
            const QString line = text.line(caret.line);
            const bool pair = caret.column > 1 && line.at(caret.column - 1).isLowSurrogate()
                && line.at(caret.column - 2).isHighSurrogate();
            other.column -= pair ? 2 : 1;
        } else {
            other = layout.previousCharacter(caret);
        }
        break;
    case Removal::NextCharacter:
        other = layout.nextCharacter(caret);
        break;
    case Removal::PreviousWord:
        other = layout.wordStart(caret);
        break;
    case Removal::NextWord:
        other = layout.wordEnd(caret);
        break;
    case Removal::LineEnd:
        other.column = text.lineLength(caret.line);
        // At the end of a line the line break is taken, which joins the next line; at the end of
        // the text nothing is left to take.
        if (other == caret)
            other = layout.nextCharacter(caret);
        break;
    case Removal::Line:
        // The last line has no break after it, so the selection stops at the text's end; if that
        // line is empty, the result is false.
        select({caret.line, 0}, caret.line + 1 < text.lineCount() ? LogPosition{caret.line + 1, 0} : text.end());
        return hasSelection();
    }
    anchor = other;
    return hasSelection();
}
