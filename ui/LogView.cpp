/*
 * Shows a text log like a QPlainTextEdit, laying out lines as they are needed. LogLineIndex finds
 * the lines in the log's text and laidOut() caches their layouts; painting, hit tests and
 * scrolling walk these blocks from top(). The scroll bar counts lines; caret and anchor are line
 * and column pairs, which offsetOf() and positionOf() convert to and from UTF-16 offsets. Input
 * that would change the text opens a Memo over the view, and the text, selection and offset
 * methods then answer from it until showLog() takes in a changed log and closes it.
 */
#include "LogView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <climits>
#include <limits>

#include "AltKey.h"
#include "Memo.h"
#include "TextLog.h"

namespace {

// A QTextDocument's margin around its text, and QPlainTextEdit's caret.
constexpr qreal margin = 4;
constexpr int caretWidth = 1;
// Laid-out lines kept between paints; beyond this the cache starts again.
constexpr std::size_t keptLayouts = 1024;

bool matchesAny(QKeyEvent* event, std::initializer_list<QKeySequence::StandardKey> keys)
{
    return std::any_of(keys.begin(), keys.end(),
                       [event](QKeySequence::StandardKey key) { return event->matches(key); });
}

// The keys that edit in a QPlainTextEdit whatever the selection; Backspace
// and a printable key are told apart by the caller.
bool isEditingKey(QKeyEvent* event)
{
    return matchesAny(event,
                      {QKeySequence::Delete, QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord,
                       QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine,
                       QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator});
}

// The caret's way out of a wrapped row at its right end: a row broken at a
// space ends before the space, as QTextCursor's EndOfLine has it.
qsizetype rowEnd(const QString& text, const QTextLayout& layout, const QTextLine& row)
{
    // When "ab cd" is broken after the space, its first row has length 3 and the end moves from 3
    // back to 2; column 3 would put the caret on the second row.
    qsizetype end = row.textStart() + row.textLength();
    if (row.lineNumber() < layout.lineCount() - 1 && end > 0 && text.at(end - 1).isSpace())
        --end;
    return end;
}

}  // namespace

// The index keeps a reference to textLog, so the log must outlive the view.
LogView::LogView(const mirror::TextLog& textLog, QWidget* parent)
    : QAbstractScrollArea(parent), log(textLog), index(textLog)
{
    // QTextDocument's default text option.
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    textOption.setTabStopDistance(80);
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute Qt sends the view no input method events, and composed text could not
    // open the Memo.
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    setInputMethodHints(Qt::ImhMultiLine);
    setAcceptDrops(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    // The bar's value is a line number, not a pixel position, so one step is one line.
    verticalScrollBar()->setSingleStep(1);
    index.update();
    // endPosition() reads the index, so the update has to come first.
    caret = anchor = endPosition();
    updateScrollRange();
}

LogView::~LogView() = default;

// ---- the log ---------------------------------------------------------------

// "The same" is decided without a copy of the old text: within a generation
// the size tells; a clear is a change unless the text was empty and is again.
void LogView::showLog(bool rebuilt)
{
    // These are read before update() overwrites them: they tell whether an empty text stayed
    // empty, which line was the last and where the added text begins.
    const std::size_t oldSize = index.size();
    const std::size_t oldUtf16Size = index.utf16Size();
    const std::size_t oldLast = index.lineCount() - 1;
    LogLineIndex::Change change = LogLineIndex::Change::Rebuilt;
    try {
        change = index.update();
        shownChange = change;
    } catch (...) {
        // A failed update leaves the index at the end of some line. The view drops what it derived
        // from the old index and shows the part that is covered, so that painting stays in step
        // with the index, and then passes the exception on.
        shownChange = LogLineIndex::Change::Rebuilt;
        forgetLayouts();
        stopEditing();
        caret = anchor = endPosition();
        updateScrollRange();
        scrollToEnd();
        throw;
    }
    const bool same = change == LogLineIndex::Change::None
        || (change == LogLineIndex::Change::Rebuilt && oldSize == 0 && index.size() == 0);
    // Nothing has changed, so the user's selection, scroll position and open Memo are left as they
    // are, unless the caller asks for a fresh start with rebuilt.
    if (same && !rebuilt)
        return;
    // After a rebuild no layout can be kept. An extension changes just the line that was last:
    // "ab" followed by "c\nd" makes it "abc" and adds a line after it, while the lines before it
    // keep their layouts.
    if (change == LogLineIndex::Change::Rebuilt)
        forgetLayouts();
    else if (change == LogLineIndex::Change::Extended)
        layouts.erase(oldLast);
    // What was typed into the Memo is dropped here. This comes before sendTextChange(), whose
    // text() and characterCount() would otherwise answer from the Memo instead of the log.
    stopEditing();
    updateScrollRange();
    caret = anchor = endPosition();
    // A negative caretX means that no x is remembered for moves up and down.
    caretX = -1;
    scrollToEnd();
    restartCaretBlink();
    if (change != LogLineIndex::Change::None)
        sendTextChange(change, oldUtf16Size);
}

void LogView::sendTextChange(LogLineIndex::Change change, std::size_t oldUtf16Size)
{
    if (!QAccessible::isActive())
        return;
    if (change == LogLineIndex::Change::Extended) {
        const auto from = static_cast<qsizetype>(oldUtf16Size);
        // With 10 units before and 14 now, the event reports the text of offsets 10 to 14 as
        // inserted at 10.
        QAccessibleTextInsertEvent inserted(this, int(from), text(from, characterCount()));
        QAccessible::updateAccessibility(&inserted);
    } else {
        // The old text is gone with the clear; a reader asks for the new one.
        QAccessibleEvent changed(this, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&changed);
    }
    QAccessibleTextCursorEvent moved(this, int(caretOffset()));
    QAccessible::updateAccessibility(&moved);
}

QString LogView::lineText(std::size_t line) const
{
    // After a clear the indexed positions may lie outside the log's text, so a stale index gives
    // an empty line until showLog() has run.
    if (!index.current() || line >= index.lineCount())
        return QString();
    const std::string_view bytes = index.line(line);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

qsizetype LogView::lineLength(std::size_t line) const
{
    if (!index.current() || line >= index.lineCount())
        return 0;
    // Counts UTF-16 units, the unit of QTextLayout's positions, without building a QString.
    return qsizetype(LogLineIndex::utf16Length(index.line(line)));
}

QString LogView::toPlainText() const
{
    if (editingMemo)
        return editingMemo->toPlainText();
    if (!index.current())
        return QString();
    // Converts the indexed bytes, not the whole log: text added since the last showLog() is left
    // out, so that the offsets of caret and anchor fit the result.
    return QString::fromUtf8(log.text().data(), qsizetype(index.size()));
}

// ---- layout ----------------------------------------------------------------

// As QPlainTextDocumentLayout lays out a block: rows as wide as the viewport
// less the margins, leading included, the block as tall as its rows'
// bounding rectangle.
const LogView::LaidLine& LogView::laidOut(std::size_t line) const
{
    const auto found = layouts.find(line);
    if (found != layouts.end())
        return found->second;
    LaidLine laid;
    laid.layout = std::make_unique<QTextLayout>(lineText(line), font(), viewport());
    QTextLayout& layout = *laid.layout;
    layout.setTextOption(textOption);
    // Keeps the shaped glyphs after endLayout(), as the layout is drawn and asked for positions
    // many times.
    layout.setCacheEnabled(true);
    // A viewport without a width yet would leave no room for a row, so the line is laid out
    // practically unwrapped.
    const qreal width = viewport()->width() > 0 ? qreal(viewport()->width()) : qreal(INT_MAX);
    qreal height = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine row = layout.createLine();
        if (!row.isValid())
            break;
        row.setLeadingIncluded(true);
        row.setLineWidth(width - 2 * margin);
        row.setPosition(QPointF(margin, height));
        height += row.height();
        // A negative leading draws the next row closer: a leading of -1.5 rounds up to -1 and
        // moves it up one pixel.
        if (row.leading() < 0)
            height += qCeil(row.leading());
    }
    layout.endLayout();
    laid.height = layout.boundingRect().bottom();
    // The reference points into the cache, so it must not be used after forgetLayouts() or after
    // the line's entry is erased.
    return layouts.emplace(line, std::move(laid)).first->second;
}

qreal LogView::blockHeight(std::size_t line) const
{
    // The bottom margin is added here and not stored in the cache, because the last line stops
    // being the last when the log grows, while its layout may stay valid.
    return laidOut(line).height + (line + 1 == index.lineCount() ? margin : 0);
}

void LogView::forgetLayouts() { layouts.clear(); }

LogView::Top LogView::top() const
{
    const QScrollBar* bar = verticalScrollBar();
    // The bar can name a line but not a row inside it. At its maximum the top is therefore endTop,
    // which may start at a later row of a wrapped line; at any other value it is the first row of
    // the line.
    if (bar->value() >= bar->maximum())
        return endTop;
    return {std::size_t(std::max(bar->value(), 0)), 0};
}

// The y of the top line's block in the viewport: QPlainTextEdit's content
// offset, with the document's top margin above the first line.
qreal LogView::topOffset(const Top& at) const
{
    // Moves the block up by the rows above the top row: with rows of 16 pixels and at.row 2, row 1
    // ends at 32 and the block starts at -32.
    if (at.row > 0)
        return -laidOut(at.line).layout->lineAt(at.row - 1).naturalTextRect().bottom();
    return at.line == 0 ? margin : 0;
}

// The end of the log at the bottom, as QPlainTextEdit finds its scroll
// range: rows counted up from the end while they fit, less the bottom margin
// and a pixel; the top row may lie inside a wrapped line.
void LogView::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    // Read before the range changes, so that a view standing at the end can be put back there.
    const bool atEnd = bar->value() >= bar->maximum();
    Top end{};
    if (index.current()) {
        // In a viewport 101 pixels high, 96 remain. With lines of 16 pixels the last block takes
        // 20 with its margin, and the sums run 36, 52, 68, 84 and 100: the sixth line from the end
        // no longer fits, so the fifth becomes the top.
        const qreal visible = viewport()->height() - margin - 1;
        const std::size_t last = index.lineCount() - 1;
        qreal y = 0;
        for (std::size_t line = last;; --line) {
            y += blockHeight(line);
            if (y > visible) {
                const QTextLayout& layout = *laidOut(line).layout;
                int row = 0;
                // Skips the rows that lie wholly or partly above the visible part. If none is
                // left, the next line becomes the top; if this is already the last line, its last
                // row does.
                while (row < layout.lineCount() && layout.lineAt(row).naturalTextRect().top() < y - visible)
                    ++row;
                if (row < layout.lineCount())
                    end = {line, row};
                else if (line < last)
                    end = {line + 1, 0};
                else
                    end = {last, layout.lineCount() - 1};
                break;
            }
            if (line == 0)
                break;
        }
    }
    // Set before the bar moves, because top() combines the bar's maximum with endTop.
    endTop = end;
    const int maximum = int(std::min<std::size_t>(end.line, INT_MAX));
    // The page step is the number of lines from the top at the end of the log to its last line,
    // and at least 1.
    bar->setPageStep(int(std::clamp<std::size_t>(index.lineCount() - end.line, 1, INT_MAX)));
    bar->setRange(0, maximum);
    if (atEnd)
        bar->setValue(maximum);
    viewport()->update();
}

void LogView::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // The bar reports no change when its value stays the same, yet the text or endTop's row may
    // differ, so the repaint is asked for here.
    viewport()->update();
}

// The distances come in lines and lines differ in height, so the old pixels cannot be shifted; the
// viewport is painted anew.
void LogView::scrollContentsBy(int, int) { viewport()->update(); }

void LogView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (editingMemo)
        editingMemo->setGeometry(rect());
    // The rows were broken for the old width. The layouts go first, as updateScrollRange()
    // measures lines through the cache.
    forgetLayouts();
    updateScrollRange();
}

void LogView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    updateScrollRange();
}

void LogView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Each of these can change the size or the breaking of rows, so the cached layouts and the
    // range built on them are no longer valid.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange
        || event->type() == QEvent::StyleChange || event->type() == QEvent::LayoutDirectionChange) {
        forgetLayouts();
        updateScrollRange();
    }
}

// As QPlainTextEdit paints its blocks: the clip keeps the right margin clear
// of the selection, the selection takes the highlight colours of the active
// group while the view has the focus, and the caret is a one-pixel line.
void LogView::paintEvent(QPaintEvent* event)
{
    // Cleared here and not within the loop below, which holds a reference to the layout it is
    // drawing.
    if (layouts.size() > keptLayouts)
        forgetLayouts();
    QPainter painter(viewport());
    QRect clip = event->rect();
    // In a viewport 300 pixels wide the clip ends at 297: the 4 pixel margin, less one pixel for a
    // caret at the very end of a row.
    clip.setRight(std::min(clip.right(), int(viewport()->width() - margin + caretWidth)));
    painter.setClipRect(clip);
    painter.setPen(palette().text().color());
    if (!index.current())
        return;

    // A view without focus still shows its selection, but in the inactive colours; this is why
    // focus changes repaint the whole viewport.
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat highlight;
    highlight.setBackground(palette().brush(group, QPalette::Highlight));
    highlight.setForeground(palette().brush(group, QPalette::HighlightedText));
    QStyleOption option;
    option.initFrom(this);
    if (style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this))
        highlight.setProperty(QTextFormat::FullWidthSelection, true);
    const auto [selectionStart, selectionEnd] = selection();
    const bool drawCaret = caretOn && hasFocus() && isEnabled();

    const Top at = top();
    qreal y = topOffset(at);
    const qreal bottom = viewport()->height();
    // Starts at the top line and ends below the viewport, so the cost of painting depends on the
    // lines on the screen and not on the length of the log.
    for (std::size_t line = at.line; line < index.lineCount() && y <= bottom; ++line) {
        const LaidLine& laid = laidOut(line);
        const qreal height = laid.height + (line + 1 == index.lineCount() ? margin : 0);
        if (y + height >= clip.top() && y <= clip.bottom()) {
            QList<QTextLayout::FormatRange> selections;
            if (hasSelection() && selectionStart.line <= line && line <= selectionEnd.line) {
                // Columns of the block; past its text is the paragraph end.
                const qsizetype from = line == selectionStart.line ? selectionStart.column : -1;
                // A middle line of 5 characters gets the range from -1 to 6, so its paragraph end
                // is highlighted as well and a selected empty line can still be seen.
                const qsizetype to = line == selectionEnd.line ? selectionEnd.column : laid.layout->text().size() + 1;
                if (to > from)
                    selections.append({int(from), int(to - from), highlight});
            }
            laid.layout->draw(&painter, QPointF(0, y), selections, clip);
            if (drawCaret && caret.line == line)
                laid.layout->drawCursor(&painter, QPointF(0, y), int(caret.column), caretWidth);
        }
        y += height;
    }
}

// ---- positions -------------------------------------------------------------

// As QPlainTextEdit's hit test: the block under the point, walking from the
// top line, then the row, then the place between characters nearest x.
LogView::Position LogView::positionAt(QPointF point) const
{
    if (!index.current())
        return {};
    const Top at = top();
    std::size_t line = at.line;
    qreal y = topOffset(at);
    qreal height = blockHeight(line);
    // A block owns the points from its top up to, but not including, its bottom. Below the text
    // the walk stops at the last line.
    while (line + 1 < index.lineCount() && y + height <= point.y()) {
        y += height;
        ++line;
        height = blockHeight(line);
    }
    // A point above the viewport, as in a drag that leaves it, lies before the top line, so the
    // walk goes up from there.
    while (line > 0 && y > point.y()) {
        --line;
        y -= blockHeight(line);
    }
    const QTextLayout& layout = *laidOut(line).layout;
    const QPointF inBlock = point - QPointF(0, y);
    int column = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine row = layout.lineAt(i);
        const QRectF rect = row.naturalTextRect();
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

qsizetype LogView::offsetOf(const Position& position) const
{
    if (!index.current())
        return 0;
    return qsizetype(index.utf16Start(position.line)) + position.column;
}

LogView::Position LogView::positionOf(qsizetype offset) const
{
    if (!index.current())
        return {};
    // Offsets may come from outside, for instance from a screen reader, so they are limited to the
    // text before the index is searched.
    const auto clamped = std::size_t(std::clamp<qsizetype>(offset, 0, qsizetype(index.utf16Size())));
    const std::size_t line = index.lineAtUtf16(clamped);
    return {line, qsizetype(clamped - index.utf16Start(line))};
}

LogView::Position LogView::endPosition() const
{
    if (!index.current())
        return {};
    return {index.lineCount() - 1, lineLength(index.lineCount() - 1)};
}

std::pair<LogView::Position, LogView::Position> LogView::selection() const
{
    // The caret may stand before the anchor after a selection made backwards; callers get the pair
    // in text order.
    return {std::min(anchor, caret), std::max(anchor, caret)};
}

// The lines of a range lie together in the log's text: one conversion, less
// the columns outside the range.
QString LogView::textBetween(const Position& from, const Position& to) const
{
    if (!index.current() || to <= from)
        return QString();
    const std::string_view first = index.line(from.line);
    const std::string_view last = index.line(to.line);
    const char* start = first.data();
    const auto bytes = static_cast<qsizetype>(last.data() + last.size() - start);
    QString text = QString::fromUtf8(start, bytes);
    // For columns 1 to 3 of "hello" the tail is 5 - 3 = 2: "hel" is left, and removing one
    // character at the front gives "el".
    const qsizetype tail = lineLength(to.line) - to.column;
    text.chop(tail);
    text.remove(0, from.column);
    return text;
}

QString LogView::selectedText() const
{
    // QTextCursor::selectedText() would separate paragraphs with U+2029; the fragment's plain text
    // has '\n', as the log's own text does.
    if (editingMemo)
        return editingMemo->textCursor().selection().toPlainText();
    const auto [from, to] = selection();
    return textBetween(from, to);
}

qsizetype LogView::characterCount() const
{
    // A QTextDocument counts its final paragraph separator as a character, which the text does not
    // contain.
    if (editingMemo)
        return editingMemo->document()->characterCount() - 1;
    return index.current() ? qsizetype(index.utf16Size()) : 0;
}

QString LogView::text(qsizetype start, qsizetype end) const
{
    if (editingMemo)
        return editingMemo->toPlainText().mid(start, end - start);
    return textBetween(positionOf(start), positionOf(end));
}

qsizetype LogView::caretOffset() const { return editingMemo ? editingMemo->textCursor().position() : offsetOf(caret); }

qsizetype LogView::anchorOffset() const { return editingMemo ? editingMemo->textCursor().anchor() : offsetOf(anchor); }

void LogView::select(qsizetype anchorAt, qsizetype caretAt)
{
    if (editingMemo) {
        QTextCursor cursor(editingMemo->document());
        // The first setPosition() moves both ends of the cursor and the second one just the caret,
        // so a selection made backwards keeps its direction.
        cursor.setPosition(int(std::clamp<qsizetype>(anchorAt, 0, characterCount())));
        cursor.setPosition(int(std::clamp<qsizetype>(caretAt, 0, characterCount())), QTextCursor::KeepAnchor);
        editingMemo->setTextCursor(cursor);
        return;
    }
    // The anchor is set first, because moveCaret() with keepAnchor leaves it where it is and
    // announces the selection between the two.
    anchor = positionOf(anchorAt);
    moveCaret(positionOf(caretAt), true);
}

void LogView::selectAll()
{
    if (editingMemo) {
        editingMemo->selectAll();
        return;
    }
    // The caret is set directly and not through moveCaret(), so selecting everything does not
    // scroll the view to the end.
    anchor = {};
    caret = endPosition();
    caretX = -1;
    selectionChanged();
}

void LogView::copy() const
{
    if (editingMemo) {
        editingMemo->copy();
        return;
    }
    // An empty selection leaves the clipboard as it is.
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

// The viewport y of the line's block while the line starts on the screen
// (from the top line on, above the bottom); the walk stops at the bottom.
std::optional<qreal> LogView::shownTop(std::size_t line) const
{
    if (!index.current())
        return std::nullopt;
    const Top at = top();
    // The line of the top row counts as shown even if its first rows are scrolled off; its y is
    // then negative.
    if (line < at.line)
        return std::nullopt;
    qreal y = topOffset(at);
    for (std::size_t above = at.line; above < line; ++above) {
        y += blockHeight(above);
        if (y > viewport()->height())
            return std::nullopt;
    }
    return y;
}

QRectF LogView::caretRect() const
{
    // An empty rectangle means that the caret's line does not start on the screen; timerEvent()
    // and contextMenuEvent() test for it with isValid().
    const std::optional<qreal> y = shownTop(caret.line);
    if (!y)
        return QRectF();
    const QTextLine row = laidOut(caret.line).layout->lineForTextPosition(int(caret.column));
    if (!row.isValid())
        return QRectF();
    return QRectF(row.cursorToX(int(caret.column)), *y + row.y(), caretWidth, row.height());
}

QRect LogView::characterRect(qsizetype offset) const
{
    if (editingMemo)
        return QRect();
    const Position at = positionOf(offset);
    const std::optional<qreal> y = shownTop(at.line);
    if (!y)
        return QRect();
    const QTextLayout& layout = *laidOut(at.line).layout;
    const QTextLine row = layout.lineForTextPosition(int(at.column));
    if (!row.isValid())
        return QRect();
    const qreal x = row.cursorToX(int(at.column));
    // The width is the distance to the next position. At the end of a line there is no next one,
    // and in right-to-left text the distance is negative; the rectangle then gets a width of 1.
    const qreal next = at.column < layout.text().size() ? row.cursorToX(int(at.column + 1)) : x;
    return QRectF(x, *y + row.y(), std::max<qreal>(next - x, 1), row.height()).toAlignedRect();
}

qsizetype LogView::offsetAt(QPoint viewportPoint) const
{
    if (editingMemo)
        return editingMemo->cursorForPosition(viewportPoint).position();
    return offsetOf(positionAt(viewportPoint));
}

void LogView::ensureVisible(qsizetype offset)
{
    if (editingMemo) {
        // In the Memo this moves the caret and drops the selection, since a new position is set
        // without KeepAnchor; the view's own text is merely scrolled.
        QTextCursor cursor = editingMemo->textCursor();
        cursor.setPosition(int(std::clamp<qsizetype>(offset, 0, characterCount())));
        editingMemo->setTextCursor(cursor);
        editingMemo->ensureCursorVisible();
        return;
    }
    ensureShown(positionOf(offset));
}

std::pair<qsizetype, qsizetype> LogView::linesAround(qsizetype offset) const
{
    if (editingMemo) {
        const QTextBlock block = editingMemo->document()->findBlock(int(offset));
        // At the first and the last block the range ends with that block itself. A block's length
        // includes its separator, so 1 is taken off for the end.
        const QTextBlock first = block.previous().isValid() ? block.previous() : block;
        const QTextBlock last = block.next().isValid() ? block.next() : block;
        return {first.position(), last.position() + last.length() - 1};
    }
    const Position at = positionOf(offset);
    const std::size_t first = at.line > 0 ? at.line - 1 : 0;
    const std::size_t last = std::min(at.line + 1, index.lineCount() - 1);
    return {offsetOf({first, 0}), offsetOf({last, lineLength(last)})};
}

void LogView::replace(qsizetype start, qsizetype end, const QString& text)
{
    // Once the Memo is open, characterCount() answers for its document, so the limits below fit
    // the text that is changed. Inserting over the selected range replaces it, and equal positions
    // just insert.
    startEditing();
    QTextCursor cursor(editingMemo->document());
    cursor.setPosition(int(std::clamp<qsizetype>(start, 0, characterCount())));
    cursor.setPosition(int(std::clamp<qsizetype>(end, 0, characterCount())), QTextCursor::KeepAnchor);
    cursor.insertText(text);
    editingMemo->setTextCursor(cursor);
}

// ---- the caret -------------------------------------------------------------

void LogView::moveCaret(const Position& to, bool keepAnchor)
{
    const Position before = caret;
    // Remembered from before the move, so that a selection that collapses is announced too.
    const bool selected = hasSelection();
    // Any other move ends a run of page moves; moveByKey() puts the value back after a page key.
    pageCaretY.reset();
    caret = to;
    if (!keepAnchor)
        anchor = to;
    ensureCaretVisible();
    restartCaretBlink();
    viewport()->update();
    // Moves to the same place, as at the end of the text, are not reported to assistive programs.
    if (QAccessible::isActive() && caret != before) {
        QAccessibleTextCursorEvent moved(this, int(caretOffset()));
        QAccessible::updateAccessibility(&moved);
    }
    if (selected || hasSelection())
        selectionChanged();
}

void LogView::selectionChanged()
{
    viewport()->update();
    if (!QAccessible::isActive())
        return;
    const auto [from, to] = selection();
    QAccessibleTextSelectionEvent selected(this, int(offsetOf(from)), int(offsetOf(to)));
    QAccessible::updateAccessibility(&selected);
}

// Scrolls by whole lines until the position's row is inside the viewport.
void LogView::ensureShown(const Position& shown)
{
    if (!index.current())
        return;
    QScrollBar* bar = verticalScrollBar();
    const Top at = top();
    const QTextLayout& layout = *laidOut(shown.line).layout;
    const QTextLine row = layout.lineForTextPosition(int(shown.column));
    const int rowNumber = row.isValid() ? row.lineNumber() : 0;
    if (shown.line < at.line || (shown.line == at.line && rowNumber < at.row)) {
        std::size_t line = shown.line;
        // At the bar's maximum the view starts at endTop.row and would still hide an earlier row
        // of that line, so the line before it becomes the top.
        if (line >= endTop.line && rowNumber < endTop.row && line > 0)
            --line;
        bar->setValue(int(std::min<std::size_t>(line, INT_MAX)));
        return;
    }
    // The first line from which the row still ends inside the viewport.
    const qreal visible = viewport()->height();
    // The bottom of the row, measured from the start of its own line; the loop adds the whole
    // blocks above it.
    qreal height = row.isValid() ? row.y() + row.height() : 0;
    std::size_t first = shown.line;
    // In 100 visible pixels with lines of 16, the row's 16 and five lines above make 96 and a
    // sixth would not fit, so the fifth line above becomes the top. The walk stops at the present
    // top line, as then no scrolling may be needed.
    while (first > at.line && height + blockHeight(first - 1) <= visible) {
        height += blockHeight(first - 1);
        --first;
    }
    if (first > at.line || (first == at.line && height + topOffset(at) > visible)) {
        if (first == at.line)
            ++first;
        bar->setValue(int(std::min<std::size_t>(first, INT_MAX)));
    }
}

void LogView::restartCaretBlink()
{
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The caret is shown at once and the timer starts afresh, so it does not blink out while it is
    // being moved.
    caretOn = hasFocus() && !editingMemo;
    // A flash time of 1000 ms toggles the caret each 500 ms. A time below 2 means no blinking: the
    // timer stops and the caret stays visible.
    if (caretOn && flash >= 2)
        caretTimer.start(flash / 2, this);
    else
        caretTimer.stop();
    viewport()->update();
}

void LogView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == caretTimer.timerId()) {
        caretOn = !caretOn;
        // Repaints just the caret with a pixel around it; a caret off the screen needs no
        // painting.
        const QRectF rect = caretRect();
        if (rect.isValid())
            viewport()->update(rect.toAlignedRect().adjusted(-1, -1, 1, 1));
    } else if (event->timerId() == autoScrollTimer.timerId()) {
        if (mouseMode == MouseMode::Select || mouseMode == MouseMode::Words || mouseMode == MouseMode::Lines) {
            // A pointer resting outside the viewport sends no move events, so its present position
            // is asked for at each tick.
            const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
            if (!viewport()->rect().contains(point)) {
                QScrollBar* bar = verticalScrollBar();
                bar->triggerAction(point.y() < 0 ? QAbstractSlider::SliderSingleStepSub
                                                 : QAbstractSlider::SliderSingleStepAdd);
                // Scrolled first, so that the position is taken from the lines now shown and the
                // selection grows with each tick.
                moveCaret(positionAt(point), true);
            }
        } else {
            autoScrollTimer.stop();
        }
    } else if (event->timerId() == tripleClickTimer.timerId()) {
        // The timer would fire again and again; its first tick ends the time in which a press
        // counts as a third click.
        tripleClickTimer.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void LogView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartCaretBlink();
}

void LogView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    caretTimer.stop();
    caretOn = false;
    viewport()->update();
}

// ---- keys ------------------------------------------------------------------

LogView::Position LogView::rowMove(const Position& from, int rows) const
{
    const QTextLayout& layout = *laidOut(from.line).layout;
    const QTextLine row = layout.lineForTextPosition(int(from.column));
    // A remembered caretX wins over the caret's own place, so a walk through a short line comes
    // back to the old x in the next long one.
    const qreal x = caretX >= 0 ? caretX : row.cursorToX(int(from.column));
    // Callers pass 1 or -1. A move out of the line goes to the neighbouring row of the next line,
    // not further.
    const int target = row.lineNumber() + rows;
    if (target >= 0 && target < layout.lineCount())
        return {from.line, layout.lineAt(target).xToCursor(x)};
    // Up in the first row and down in the last stay, as in a text edit.
    if (target < 0) {
        if (from.line == 0)
            return from;
        // Going up enters the line above at its last row, which for a wrapped line is the one next
        // to the caret.
        const QTextLayout& above = *laidOut(from.line - 1).layout;
        return {from.line - 1, above.lineAt(above.lineCount() - 1).xToCursor(x)};
    }
    if (from.line + 1 >= index.lineCount())
        return from;
    return {from.line + 1, laidOut(from.line + 1).layout->lineAt(0).xToCursor(x)};
}

// The viewport y of the top of the position's row, above or below the
// viewport too: the walk from the top line costs the lines in between.
qreal LogView::rowY(const Position& at) const
{
    const Top shown = top();
    std::size_t line = shown.line;
    qreal y = topOffset(shown);
    // Just one of the two loops runs: down to a line below the top, or up to one above it, where y
    // becomes negative.
    for (; line < at.line; ++line)
        y += blockHeight(line);
    while (line > at.line) {
        --line;
        y -= blockHeight(line);
    }
    const QTextLine row = laidOut(at.line).layout->lineForTextPosition(int(at.column));
    return y + (row.isValid() ? row.y() : 0);
}

// As QPlainTextEdit pages: down, the line with the first row that does not
// fit comes to the top; up, the line a viewport's height above. The caret
// then moves row by row, keeping its x, until it is back at the height it
// had (the first of a run of page moves sets it), or as far as it goes at
// either end of the text.
LogView::Position LogView::pageMove(bool down)
{
    // Brings the caret into view before its height is measured, since a caret scrolled far away
    // would give a height outside the viewport.
    ensureCaretVisible();
    const QTextLine caretRow = laidOut(caret.line).layout->lineForTextPosition(int(caret.column));
    const qreal x = caretX >= 0 ? caretX : caretRow.cursorToX(int(caret.column));
    // Within a run of page moves the first height is kept, so that small differences between row
    // positions do not add up from page to page.
    qreal lastY = pageCaretY ? *pageCaretY : rowY(caret);
    const qreal height = viewport()->height();
    const Top at = top();
    std::size_t line = at.line;
    qreal y = topOffset(at);
    bool scrolls = true;
    if (down) {
        while (y + blockHeight(line) <= height) {
            if (line + 1 >= index.lineCount()) {
                scrolls = false;
                lastY = height;
                break;
            }
            y += blockHeight(line);
            ++line;
        }
    } else {
        while (y >= -height) {
            if (line == 0) {
                // The view already stands at the very start. No row lies above minus infinity, so
                // the caret walks up to the first row.
                if (at.line == 0 && at.row == 0)
                    lastY = -std::numeric_limits<qreal>::infinity();
                break;
            }
            --line;
            y -= blockHeight(line);
        }
        const QTextLayout& layout = *laidOut(line).layout;
        int row = 0;
        while (row < layout.lineCount() && layout.lineAt(row).naturalTextRect().top() < -height - y)
            ++row;
        // The step down is left out if it would lead back to the present top line, since the page
        // would then not move at all.
        if (row == layout.lineCount() && line + 1 < index.lineCount() && line + 1 != at.line)
            ++line;
    }
    // Done before the caret walks, because rowY() measures from the new top line.
    if (scrolls)
        verticalScrollBar()->setValue(int(std::min<std::size_t>(line, INT_MAX)));
    caretX = x;
    Position to = caret;
    for (;;) {
        // rowMove() returns its argument at either end of the text, which ends the walk there.
        const Position next = rowMove(to, down ? 1 : -1);
        if (next == to)
            break;
        to = next;
        const qreal rowTop = rowY(to);
        if (down ? rowTop >= lastY : rowTop <= lastY)
            break;
    }
    // Read again by the next page key. The caller moves the caret to the returned place and
    // restores this value afterwards.
    pageCaretY = lastY;
    return to;
}

LogView::Position LogView::wordStart(const Position& from) const
{
    // A line's layout knows nothing of its neighbours, so the step across a line break is made
    // here: from column 0 to the end of the line before.
    if (from.column == 0)
        return from.line == 0 ? from : Position{from.line - 1, lineLength(from.line - 1)};
    const QTextLayout& layout = *laidOut(from.line).layout;
    return {from.line, layout.previousCursorPosition(int(from.column), QTextLayout::SkipWords)};
}

LogView::Position LogView::wordEnd(const Position& from) const
{
    const QTextLayout& layout = *laidOut(from.line).layout;
    if (from.column >= layout.text().size())
        return from.line + 1 < index.lineCount() ? Position{from.line + 1, 0} : from;
    return {from.line, layout.nextCursorPosition(int(from.column), QTextLayout::SkipWords)};
}

// The word a double click selects: QTextCursor's WordUnderCursor, asked of
// a document that holds the line alone.
std::pair<LogView::Position, LogView::Position> LogView::wordAt(const Position& at) const
{
    // Copies the one line instead of the whole log. Positions in this document are the line's
    // columns, so they can be returned as they are.
    QTextDocument line(lineText(at.line));
    QTextCursor cursor(&line);
    cursor.setPosition(int(at.column));
    cursor.select(QTextCursor::WordUnderCursor);
    return {{at.line, cursor.selectionStart()}, {at.line, cursor.selectionEnd()}};
}

// The movement keys of QPlainTextEdit, with Shift selecting. Without Shift a
// step to either side ends the selection at that side.
bool LogView::moveByKey(QKeyEvent* event)
{
    struct Step {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        int kind;
    };
    enum {
        Left,
        Right,
        WordLeft,
        WordRight,
        Up,
        Down,
        RowStart,
        RowEnd,
        LineStart,
        LineEnd,
        Start,
        End,
        PageUp,
        PageDown
    };
    // One table serves plain and selecting keys, and the platform's own key bindings decide what
    // matches.
    static const Step steps[] = {
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Left},
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Right},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, WordLeft},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, WordRight},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Up},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Down},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, RowStart},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, RowEnd},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, LineStart},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, LineEnd},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Start},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, End},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, PageUp},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, PageDown},
    };
    const Step* step = nullptr;
    bool keepAnchor = false;
    for (const Step& candidate : steps) {
        if (event->matches(candidate.move) || event->matches(candidate.select)) {
            step = &candidate;
            keepAnchor = event->matches(candidate.select);
            break;
        }
    }
    if (!step)
        return false;
    // The key is a movement key and counts as handled, so that keyPressEvent() does not go on with
    // it; with a stale index there is nowhere to move.
    if (!index.current())
        return true;

    const qsizetype length = lineLength(caret.line);
    const QTextLayout& layout = *laidOut(caret.line).layout;
    const QTextLine row = layout.lineForTextPosition(int(caret.column));
    Position to = caret;
    bool vertical = false;
    const auto [from, until] = selection();
    switch (step->kind) {
    case Left:
        // The selection ends at its start without a further step: with columns 2 to 5 selected,
        // the caret goes to 2 wherever it stood.
        if (!keepAnchor && hasSelection())
            to = from;
        else if (caret.column == 0)
            to = caret.line == 0 ? caret : Position{caret.line - 1, lineLength(caret.line - 1)};
        else
            to.column = layout.previousCursorPosition(int(caret.column));
        break;
    case Right:
        if (!keepAnchor && hasSelection())
            to = until;
        else if (caret.column >= length)
            to = caret.line + 1 < index.lineCount() ? Position{caret.line + 1, 0} : caret;
        else
            to.column = layout.nextCursorPosition(int(caret.column));
        break;
    case WordLeft:
        to = wordStart(caret);
        break;
    case WordRight:
        to = wordEnd(caret);
        break;
    case Up:
    case Down:
        // Set at the first step of a run up or down and kept by the later ones.
        if (caretX < 0)
            caretX = row.cursorToX(int(caret.column));
        to = rowMove(caret, step->kind == Up ? -1 : 1);
        // Selecting up from the first row or down from the last goes to the
        // start or the end of the text.
        if (keepAnchor && to == caret)
            to = step->kind == Up ? Position{} : endPosition();
        vertical = true;
        break;
    case RowStart:
        to.column = row.textStart();
        break;
    case RowEnd:
        // The raw end of a wrapped row is also the start of the next one, so rowEnd() steps back
        // over the space at which the row was broken.
        to.column = rowEnd(layout.text(), layout, row);
        break;
    case LineStart:
        to.column = 0;
        break;
    case LineEnd:
        to.column = length;
        break;
    case Start:
        to = {};
        break;
    case End:
        to = endPosition();
        break;
    case PageUp:
    case PageDown:
        to = pageMove(step->kind == PageDown);
        vertical = true;
        break;
    }
    // moveCaret() forgets the page height, which has to last through a run of page keys, so it is
    // saved here. A move that is not vertical drops the remembered x, and the next move up or down
    // starts from the caret's own place.
    const qreal keptX = caretX;
    const std::optional<qreal> keptPageY = pageCaretY;
    moveCaret(to, keepAnchor);
    caretX = vertical ? keptX : -1;
    if (step->kind == PageUp || step->kind == PageDown)
        pageCaretY = keptPageY;
    if (keepAnchor)
        setSelectionClipboard();
    return true;
}

// X11's primary selection holds what the user last selected.
void LogView::setSelectionClipboard() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // On platforms without such a selection this does nothing. An empty selection leaves the old
    // contents there.
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

// What QPlainTextEdit would change the text for, with the clipboard and the
// selection as they are.
bool LogView::editsText(QKeyEvent* event) const
{
    if (event->matches(QKeySequence::Paste))
        return !Memo::pastedText(QGuiApplication::clipboard()->mimeData()).isEmpty();
    if (event->matches(QKeySequence::Cut))
        return hasSelection();
    // The log's text has no history, so these keys open no Memo.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return false;
    if (isEditingKey(event))
        return true;
    // Backspace opens the Memo even without a selection, where it deletes the character before the
    // caret. With Ctrl it is a matter for the standard keys tested above.
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier))
        return true;
    const QString text = event->text();
    // Control characters, such as those that Ctrl with a letter yields, are not printable and so
    // do not start an edit; the tab is let through by name.
    return !text.isEmpty() && (text.front().isPrint() || text.front() == u'\t');
}

bool LogView::event(QEvent* event)
{
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
    // running a shortcut bound to it. Codes from Qt::Key_Escape on belong to keys that are not
    // characters, so the last test takes in plain typing, with or without Shift.
    if (event->type() == QEvent::ShortcutOverride && !editingMemo) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)
            || key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo)
            || key->matches(QKeySequence::Redo) || isEditingKey(key)
            || ((key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0 && key->key() < Qt::Key_Escape)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// While the Memo holds the text, keys sent to the view are its keys.
void LogView::keyPressEvent(QKeyEvent* event)
{
    if (editingMemo) {
        QCoreApplication::sendEvent(editingMemo, event);
        return;
    }
    // Tested before the editing keys, so that an access key does not open the Memo; it just beeps.
    if (AltKey::isAccessKey(event)) {
        QApplication::beep();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        setSelectionClipboard();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    // Movement comes before editing, and a key that is neither is ignored, so that Qt offers it to
    // the parent widget.
    if (moveByKey(event))
        return;
    if (editsText(event)) {
        startEditing();
        // The Memo has the same text, caret and selection by now, so the key that opened it acts
        // as if it had been pressed there.
        QCoreApplication::sendEvent(editingMemo, event);
        return;
    }
    event->ignore();
}

void LogView::inputMethodEvent(QInputMethodEvent* event)
{
    // An event without text, such as one that just clears the composition, must not open the Memo.
    if (event->commitString().isEmpty() && event->preeditString().isEmpty()) {
        event->ignore();
        return;
    }
    startEditing();
    QCoreApplication::sendEvent(editingMemo, event);
}

QVariant LogView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled();
    case Qt::ImReadOnly:
        // The view reports itself as writable so that input methods stay usable; composed text
        // opens the Memo.
        return false;
    case Qt::ImCursorRectangle:
        // caretRect() counts from the viewport, while the query is answered in the coordinates of
        // the whole view, frame included.
        return caretRect().translated(viewport()->pos());
    case Qt::ImCursorPosition:
        return int(caret.column);
    case Qt::ImAnchorPosition:
        // Positions refer to the surrounding text, which is the caret's line alone. An anchor in
        // another line has no place in it, so the caret's column is given and reads as no
        // selection.
        return int(anchor.line == caret.line ? anchor.column : caret.column);
    case Qt::ImSurroundingText:
        return lineText(caret.line);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- the mouse -------------------------------------------------------------

void LogView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    const Position at = positionAt(point);
    // A press soon after a double click and close to it is the third click. It selects the line,
    // and pressedWord then holds that line for extendByLines().
    if (tripleClickTimer.isActive()
        && (point.toPoint() - pressPoint).manhattanLength() < QApplication::startDragDistance()) {
        tripleClickTimer.stop();
        pressedWord = {{at.line, 0}, lineEnd(at.line)};
        anchor = pressedWord.first;
        caretX = -1;
        moveCaret(pressedWord.second, true);
        mouseMode = MouseMode::Lines;
        return;
    }
    pressPoint = point.toPoint();
    caretX = -1;
    const auto [from, to] = selection();
    if (event->modifiers() & Qt::ShiftModifier) {
        moveCaret(at, true);
        mouseMode = MouseMode::Select;
    } else if (hasSelection() && from <= at && at <= to) {
        // A press inside the selection may begin a drag, so the selection stays for now; a release
        // without a drag clears it in mouseReleaseEvent().
        mouseMode = MouseMode::MaybeDrag;
    } else {
        moveCaret(at, false);
        mouseMode = MouseMode::Select;
    }
}

void LogView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    if (mouseMode == MouseMode::MaybeDrag) {
        // Small movements of the hand during a click do not start a drag.
        if ((point - pressPoint).manhattanLength() < QApplication::startDragDistance())
            return;
        // The log's text is copied out; moving it would be an edit.
        mouseMode = MouseMode::None;
        auto* dragged = new QMimeData;
        dragged->setText(selectedText());
        auto* drag = new QDrag(this);
        // The drag object takes ownership of the data.
        drag->setMimeData(dragged);
        drag->exec(Qt::CopyAction);
        return;
    }
    if (mouseMode == MouseMode::None)
        return;
    const Position at = positionAt(point);
    if (mouseMode == MouseMode::Words)
        extendByWords(at, point.x());
    else if (mouseMode == MouseMode::Lines)
        extendByLines(at);
    else
        moveCaret(at, true);
    // Outside the viewport the timer keeps scrolling and selecting ten times a second; back
    // inside, the move events are enough.
    if (viewport()->rect().contains(point))
        autoScrollTimer.stop();
    else if (!autoScrollTimer.isActive())
        autoScrollTimer.start(100, this);
}

void LogView::mouseReleaseEvent(QMouseEvent* event)
{
    autoScrollTimer.stop();
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The middle button pastes what was last selected, on platforms that have such a
        // selection, at the place of the click and not at the caret.
        if (clipboard->supportsSelection())
            pasteAt(positionAt(event->position()), clipboard->mimeData(QClipboard::Selection));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The press inside the selection turned out to be a plain click, so the caret goes there and
    // the selection ends.
    if (mouseMode == MouseMode::MaybeDrag)
        moveCaret(positionAt(event->position()), false);
    mouseMode = MouseMode::None;
    setSelectionClipboard();
}

// QWidgetTextControl's drag after a double click: inside the clicked word
// the word stays selected; elsewhere the selection runs from the far end of
// that word to the start or the end of the word under the pointer, whichever
// is nearer, while the pointer is over that word.
void LogView::extendByWords(const Position& at, qreal x)
{
    const auto [clickedStart, clickedEnd] = pressedWord;
    if (clickedStart <= at && at <= clickedEnd) {
        anchor = clickedStart;
        moveCaret(clickedEnd, true);
        return;
    }
    QTextDocument line(lineText(at.line));
    QTextCursor cursor(&line);
    cursor.setPosition(int(at.column));
    if (!cursor.movePosition(QTextCursor::StartOfWord))
        return;
    const int start = cursor.position();
    if (!cursor.movePosition(QTextCursor::EndOfWord))
        return;
    const int end = cursor.position();
    const QTextLayout& layout = *laidOut(at.line).layout;
    const QTextLine row = layout.lineForTextPosition(start);
    // If the word is broken across two rows, its ends have x values from different rows that
    // cannot be compared with the pointer's, so the selection stays as it is.
    if (!row.isValid() || end == start || layout.lineForTextPosition(end).textStart() != row.textStart())
        return;
    const qreal startX = row.cursorToX(start);
    const qreal endX = row.cursorToX(end);
    if (x < startX || x > endX)
        return;
    // Before the clicked word the anchor is its end and after it its start, so the clicked word
    // stays selected in both directions.
    anchor = at < clickedEnd ? clickedEnd : clickedStart;
    // For a word from x 10 to 50 and the pointer at 20, the distances are 10 and 30, so the
    // selection runs to the word's start.
    moveCaret({at.line, x - startX < endX - x ? start : end}, true);
}

// A line after a triple click runs on to the next line's start.
LogView::Position LogView::lineEnd(std::size_t line) const
{
    // Taking the start of the next line includes the '\n' in the selection. The last line has none
    // and ends with its text.
    return line + 1 < index.lineCount() ? Position{line + 1, 0} : Position{line, lineLength(line)};
}

// After a triple click the selection grows by whole lines from the clicked
// one, as in QWidgetTextControl.
void LogView::extendByLines(const Position& at)
{
    const auto [clickedStart, clickedEnd] = pressedWord;
    if (clickedStart <= at && at <= clickedEnd) {
        anchor = clickedStart;
        moveCaret(clickedEnd, true);
    } else if (at < clickedEnd) {
        // Above the clicked line the selection is turned round: it runs from that line's end back
        // to the start of the line under the pointer.
        anchor = clickedEnd;
        moveCaret({at.line, 0}, true);
    } else {
        anchor = clickedStart;
        moveCaret(lineEnd(at.line), true);
    }
}

// A double click selects the word under it, as QTextCursor finds words; an
// empty row selects nothing.
void LogView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const Position at = positionAt(event->position());
    pressPoint = event->position().toPoint();
    // Together with pressPoint this lets mousePressEvent() recognise a third click.
    tripleClickTimer.start(QApplication::doubleClickInterval(), this);
    const QTextLayout& layout = *laidOut(at.line).layout;
    const QTextLine row = layout.lineForTextPosition(int(at.column));
    // Words mode needs a word in pressedWord to grow from; here a drag selects by characters
    // instead.
    if (!row.isValid() || row.textLength() == 0) {
        moveCaret(at, false);
        mouseMode = MouseMode::Select;
        return;
    }
    pressedWord = wordAt(at);
    anchor = pressedWord.first;
    caretX = -1;
    moveCaret(pressedWord.second, true);
    mouseMode = MouseMode::Words;
    setSelectionClipboard();
}

// ---- menu, drops and editing -----------------------------------------------

// The actions of QWidgetTextControl's menu, with its texts and names; those
// that change the text hand over to the Memo first.
QMenu* LogView::createStandardContextMenu()
{
    auto* menu = new QMenu(this);
    // QMenu shows what follows a tab in its shortcut column. This is text alone: the action gets
    // no shortcut that could compete with keyPressEvent().
    const auto shortcut = [](QKeySequence::StandardKey key) {
        return QGuiApplication::styleHints()->showShortcutsInContextMenus()
            ? u'\t' + QKeySequence(key).toString(QKeySequence::NativeText)
            : QString();
    };
    const auto add = [&](const char* text, QKeySequence::StandardKey key, const char* name, bool enabled, auto&& slot) {
        // Looked up in the context of Qt's own text control, so that Qt's translations apply to
        // these texts as well.
        QAction* action = menu->addAction(QCoreApplication::translate("QWidgetTextControl", text) + shortcut(key));
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    const bool selected = editingMemo ? editingMemo->textCursor().hasSelection() : hasSelection();
    const bool pastable = !Memo::pastedText(QGuiApplication::clipboard()->mimeData()).isEmpty();
    // The Memo is tested again when the action runs, because the menu does not block the program
    // and showLog() may have closed the Memo while it was open.
    add("&Undo", QKeySequence::Undo, "edit-undo", editingMemo && editingMemo->document()->isUndoAvailable(), [this] {
        if (editingMemo)
            editingMemo->undo();
    });
    add("&Redo", QKeySequence::Redo, "edit-redo", editingMemo && editingMemo->document()->isRedoAvailable(), [this] {
        if (editingMemo)
            editingMemo->redo();
    });
    menu->addSeparator();
    // startEditing() does nothing if the Memo is open already; otherwise it carries the selection
    // over, so there is something to cut.
    add("Cu&t", QKeySequence::Cut, "edit-cut", selected, [this] {
        startEditing();
        editingMemo->cut();
    });
    add("&Copy", QKeySequence::Copy, "edit-copy", selected, [this] { copy(); });
    // The clipboard may have changed since the menu was built, so it is read again before a Memo
    // is opened for nothing.
    add("&Paste", QKeySequence::Paste, "edit-paste", pastable, [this] {
        if (Memo::pastedText(QGuiApplication::clipboard()->mimeData()).isEmpty())
            return;
        startEditing();
        editingMemo->paste();
    });
    QAction* remove = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Delete"));
    remove->setObjectName(QStringLiteral("edit-delete"));
    remove->setEnabled(selected);
    connect(remove, &QAction::triggered, this, [this] {
        startEditing();
        // textCursor() returns a copy, but removing its text changes the document itself.
        editingMemo->textCursor().removeSelectedText();
    });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, "select-all", characterCount() > 0, [this] { selectAll(); });
    return menu;
}

void LogView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint global = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        ensureCaretVisible();
        // Opened by a key, the menu appears at the caret, or at the viewport's corner if the caret
        // is not on the screen.
        const QRectF rect = caretRect();
        global = viewport()->mapToGlobal(rect.isValid() ? rect.center().toPoint() : QPoint());
    }
    QMenu* menu = createStandardContextMenu();
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

void LogView::dragEnterEvent(QDragEnterEvent* event)
{
    // Just data that would paste as some text is accepted; dragging over the view does not open
    // the Memo yet.
    if (Memo::pastedText(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void LogView::dragMoveEvent(QDragMoveEvent* event)
{
    if (Memo::pastedText(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void LogView::dropEvent(QDropEvent* event)
{
    if (Memo::pastedText(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    pasteAt(positionAt(event->position()), event->mimeData());
    event->acceptProposedAction();
}

void LogView::pasteAt(const Position& at, const QMimeData* source)
{
    const QString text = Memo::pastedText(source);
    if (text.isEmpty())
        return;
    // Clears the selection first, so that the text is inserted at the given place and replaces
    // nothing. startEditing() then takes this caret over into the Memo.
    moveCaret(at, false);
    startEditing();
    editingMemo->insertPlainText(text);
    editingMemo->ensureCursorVisible();
}

// The Memo lies over the whole view, with the same frame, text and
// selection, and the same line at the top; the view hands it the focus.
void LogView::startEditing()
{
    if (editingMemo)
        return;
    auto* memo = new Memo(this);
    memo->setAccessibleName(accessibleName());
    memo->setFrameStyle(frameStyle());
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(verticalScrollBarPolicy());
    memo->setHorizontalScrollBarPolicy(horizontalScrollBarPolicy());
    memo->setTabChangesFocus(true);
    memo->setGeometry(rect());
    // Filling in the text must not become a step that Undo could take back, so the history starts
    // after it.
    memo->document()->setUndoRedoEnabled(false);
    // editingMemo is still null here, so toPlainText() and the offsets below come from the log.
    memo->setPlainText(toPlainText());
    memo->document()->setUndoRedoEnabled(true);
    QTextCursor cursor(memo->document());
    // Both texts count UTF-16 units with one for each line break, so the view's offsets are valid
    // positions in the Memo.
    cursor.setPosition(int(offsetOf(anchor)));
    cursor.setPosition(int(offsetOf(caret)), QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    const Top at = top();
    const QTextBlock first = memo->document()->findBlockByNumber(int(std::min<std::size_t>(at.line, INT_MAX)));
    // The Memo's bar counts wrapped rows and not lines: if the lines before the top one fill 5
    // rows and the view starts at its row 1, the value is 6.
    memo->verticalScrollBar()->setValue(first.firstLineNumber() + at.row);
    // Asked before setFocusProxy(), because hasFocus() of a widget with a proxy answers for the
    // proxy.
    const bool focused = hasFocus();
    editingMemo = memo;
    caretTimer.stop();
    caretOn = false;
    QWidget::setTabOrder(this, memo);
    setFocusProxy(memo);
    memo->show();
    memo->raise();
    if (focused)
        memo->setFocus(Qt::OtherFocusReason);
}

void LogView::stopEditing()
{
    if (!editingMemo)
        return;
    Memo* memo = editingMemo;
    // Cleared before the focus comes back, since focusInEvent() restarts the caret's blinking just
    // when no Memo is set.
    editingMemo = nullptr;
    const bool focused = memo->hasFocus();
    setFocusProxy(nullptr);
    // Taken back before the Memo is hidden, as hiding a widget that has the focus would pass it on
    // to another one.
    if (focused)
        setFocus(Qt::OtherFocusReason);
    memo->hide();
    // Deleted later from the event loop, so that a handler of the Memo that may still be running
    // can finish first.
    memo->deleteLater();
}
