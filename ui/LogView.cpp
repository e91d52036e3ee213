/*
 * Shows the log as an editable text and ties the line store, the layout, the cursor and the undo
 * lists to the widget's events. The scroll bar counts lines, and top turns its value into the
 * place from which painting and hit-testing start. The user's changes go through edit, which
 * alters the text, drops stale layouts, keeps the undo lists and informs accessibility; showLog
 * takes over changes of the log itself and discards the edits. After a change of text or size
 * updateScrollRange has to run before the view scrolls, since endTop and the bar's maximum come
 * from it.
 */
#include "LogView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOption>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <new>

#include "AltKey.h"
#include "LogKeys.h"
#include "Memo.h"

namespace {

// QPlainTextEdit's caret.
constexpr int caretWidth = 1;

int scrollValue(std::size_t line) { return int(std::min<std::size_t>(line, INT_MAX)); }

}  // namespace

LogView::LogView(const mirror::TextLog& textLog, QWidget* parent)
    : QAbstractScrollArea(parent), lines(textLog), layout(lines, viewport()), cursor(lines, layout)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    setInputMethodHints(Qt::ImhMultiLine);
    setAcceptDrops(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    // Font, viewport size and text must be in place before updateScrollRange, which asks the
    // layout for the last top.
    layout.setFont(font());
    layout.setViewport(viewport()->width(), viewport()->height());
    lines.update();
    cursor.reset();
    updateScrollRange();
}

LogView::~LogView() = default;

// ---- the log ---------------------------------------------------------------

// "The same" is decided without a copy of the old text: within a generation
// the size tells; a clear is a change unless the text was empty and is again.
void LogView::showLog(bool rebuilt)
{
    const std::size_t oldSize = lines.indexedBytes();
    const qsizetype oldUtf16Size = lines.size();
    const std::size_t oldLast = lines.lineCount() - 1;
    const bool wasEdited = lines.edited();
    mirror::LogLineIndex::Change change = mirror::LogLineIndex::Change::Rebuilt;
    try {
        change = lines.update();
        shownChange = change;
    } catch (...) {
        // The update has already dropped the edits, so the undo steps and layouts made for them go
        // too, and the view shows the lines indexed so far before the error is passed on.
        shownChange = mirror::LogLineIndex::Change::Rebuilt;
        undo.forget();
        layout.forget();
        cursor.reset();
        updateScrollRange();
        scrollToEnd();
        throw;
    }
    const bool same = change == mirror::LogLineIndex::Change::None
        || (change == mirror::LogLineIndex::Change::Rebuilt && oldSize == 0 && lines.indexedBytes() == 0);
    if (same && !rebuilt)
        return;
    undo.forget();
    if (wasEdited || change == mirror::LogLineIndex::Change::Rebuilt) {
        lines.dropEdits();
        layout.forget();
    } else if (change == mirror::LogLineIndex::Change::Extended) {
        // New text at the log's end can lengthen the line that was last, so that layout is stale;
        // the lines above it keep theirs.
        layout.forget(oldLast);
    }
    updateScrollRange();
    cursor.reset();
    scrollToEnd();
    restartCaretBlink();
    // After edits the old size is an offset in the edited text, not in the log, so the change is
    // reported as a whole rather than as an insertion.
    if (wasEdited)
        sendTextChange(mirror::LogLineIndex::Change::Rebuilt, 0);
    else if (change != mirror::LogLineIndex::Change::None)
        sendTextChange(change, std::size_t(oldUtf16Size));
}

void LogView::sendTextChange(mirror::LogLineIndex::Change change, std::size_t oldUtf16Size)
{
    if (!QAccessible::isActive())
        return;
    if (change == mirror::LogLineIndex::Change::Extended) {
        // Within a generation the log grows only at its end, so the old size is the offset at
        // which the new text begins.
        const auto from = static_cast<qsizetype>(oldUtf16Size);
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

// ---- scrolling and painting ------------------------------------------------

LogLayout::Top LogView::top() const
{
    const QScrollBar* bar = verticalScrollBar();
    // At its maximum the bar stands for endTop, whose row lets the view begin partway through a
    // wrapped line; other values put a line's first row at the top.
    if (bar->value() >= bar->maximum())
        return endTop;
    return {std::size_t(std::max(bar->value(), 0)), 0};
}

void LogView::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    // Read before the range changes, so that a view at the end stays there when the text grows.
    const bool atEnd = bar->value() >= bar->maximum();
    endTop = layout.endTop();
    const int maximum = scrollValue(endTop.line);
    bar->setPageStep(int(std::clamp<std::size_t>(lines.lineCount() - endTop.line, 1, INT_MAX)));
    bar->setRange(0, maximum);
    if (atEnd)
        bar->setValue(maximum);
    viewport()->update();
}

void LogView::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // If the bar already stands at its maximum setValue has no effect, so the repaint is asked for
    // here as well.
    viewport()->update();
}

// The deltas are in lines, whose heights differ with wrapping, so the viewport is repainted rather
// than shifted by them.
void LogView::scrollContentsBy(int, int) { viewport()->update(); }

void LogView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width wraps the lines anew, so the old layouts go and the new size is set before
    // updateScrollRange computes endTop.
    layout.forget();
    layout.setViewport(viewport()->width(), viewport()->height());
    updateScrollRange();
}

void LogView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    layout.setViewport(viewport()->width(), viewport()->height());
    updateScrollRange();
}

void LogView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange
        || event->type() == QEvent::StyleChange || event->type() == QEvent::LayoutDirectionChange) {
        layout.setFont(font());
        updateScrollRange();
    }
}

// As QPlainTextEdit paints its blocks: the clip keeps the right margin clear
// of the selection, the selection takes the highlight colours of the active
// group while the view has the focus, and the caret is a one-pixel line.
void LogView::paintEvent(QPaintEvent* event)
{
    layout.trim();
    QPainter painter(viewport());
    QRect clip = event->rect();
    // In a viewport 400 wide the clip ends at 397 at most: the margin of 4 is left out and the
    // caret's one pixel given back.
    clip.setRight(std::min(clip.right(), int(viewport()->width() - LogLayout::margin + caretWidth)));
    painter.setClipRect(clip);
    painter.setPen(palette().text().color());

    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat highlight;
    highlight.setBackground(palette().brush(group, QPalette::Highlight));
    highlight.setForeground(palette().brush(group, QPalette::HighlightedText));
    QStyleOption option;
    option.initFrom(this);
    if (style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this))
        highlight.setProperty(QTextFormat::FullWidthSelection, true);
    const auto [selectionStart, selectionEnd] = cursor.selection();
    const LogPosition caret = cursor.position();
    const bool drawCaret = caretOn && hasFocus() && isEnabled();

    const LogLayout::Top at = top();
    qreal y = layout.topOffset(at);
    const qreal bottom = viewport()->height();
    for (std::size_t line = at.line; line < lines.lineCount() && y <= bottom; ++line) {
        const QTextLayout& laid = layout.laidOut(line);
        const qreal height = layout.blockHeight(line);
        // A line outside the clip is not drawn, but its height still counts, as the lines below
        // are placed by it.
        if (y + height >= clip.top() && y <= clip.bottom()) {
            QList<QTextLayout::FormatRange> selections;
            if (cursor.hasSelection() && selectionStart.line <= line && line <= selectionEnd.line) {
                // Columns of the block; past its text is the paragraph end.
                const qsizetype from = line == selectionStart.line ? selectionStart.column : -1;
                const qsizetype to = line == selectionEnd.line ? selectionEnd.column : laid.text().size() + 1;
                if (to > from)
                    selections.append({int(from), int(to - from), highlight});
            }
            laid.draw(&painter, QPointF(0, y), selections, clip);
            if (drawCaret && caret.line == line)
                laid.drawCursor(&painter, QPointF(0, y), int(caret.column), caretWidth);
        }
        y += height;
    }
}

// ---- offsets, for a reader ---------------------------------------------------

QString LogView::text(qsizetype start, qsizetype end) const
{
    return lines.text(lines.positionOf(start), lines.positionOf(end));
}

void LogView::select(qsizetype anchorAt, qsizetype caretAt)
{
    const LogPosition before = cursor.position();
    const bool selected = cursor.hasSelection();
    cursor.select(lines.positionOf(anchorAt), lines.positionOf(caretAt));
    cursorMoved(before, selected);
}

void LogView::selectAll()
{
    const LogPosition before = cursor.position();
    const bool selected = cursor.hasSelection();
    cursor.selectAll();
    cursorMoved(before, selected);
}

void LogView::copy() const
{
    if (cursor.hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

QRectF LogView::caretRect() const { return layout.caretRect(top(), cursor.position(), caretWidth); }

QRect LogView::characterRect(qsizetype offset) const
{
    return layout.characterRect(top(), lines.positionOf(offset)).toAlignedRect();
}

qsizetype LogView::offsetAt(QPoint viewportPoint) const { return lines.offsetOf(positionAt(viewportPoint)); }

void LogView::ensureVisible(qsizetype offset) { ensureShown(lines.positionOf(offset)); }

std::pair<qsizetype, qsizetype> LogView::linesAround(qsizetype offset) const
{
    const LogPosition at = lines.positionOf(offset);
    const std::size_t first = at.line > 0 ? at.line - 1 : 0;
    const std::size_t last = std::min(at.line + 1, lines.lineCount() - 1);
    return {lines.offsetOf({first, 0}), lines.offsetOf({last, lines.lineLength(last)})};
}

void LogView::replace(qsizetype start, qsizetype end, const QString& inserted)
{
    cursor.select(lines.positionOf(start), lines.positionOf(end));
    edit(inserted);
}

// ---- the caret -------------------------------------------------------------

void LogView::cursorMoved(const LogPosition& before, bool selectedBefore)
{
    pageCaretY.reset();
    ensureShown(cursor.position());
    restartCaretBlink();
    viewport()->update();
    if (QAccessible::isActive() && cursor.position() != before) {
        QAccessibleTextCursorEvent moved(this, int(caretOffset()));
        QAccessible::updateAccessibility(&moved);
    }
    // A selection that has just been cleared is reported too, hence the test of the state before
    // the move.
    if (selectedBefore || cursor.hasSelection())
        selectionChanged();
}

void LogView::moveCaret(const LogPosition& to, bool keepAnchor)
{
    const LogPosition before = cursor.position();
    const bool selected = cursor.hasSelection();
    cursor.setPosition(to, keepAnchor);
    cursorMoved(before, selected);
}

void LogView::selectionChanged()
{
    viewport()->update();
    if (!QAccessible::isActive())
        return;
    const auto [from, to] = cursor.selection();
    QAccessibleTextSelectionEvent selected(this, int(lines.offsetOf(from)), int(lines.offsetOf(to)));
    QAccessible::updateAccessibility(&selected);
}

void LogView::ensureShown(const LogPosition& shown)
{
    if (const std::optional<std::size_t> line = layout.lineToShow(top(), endTop, shown))
        verticalScrollBar()->setValue(scrollValue(*line));
}

void LogView::restartCaretBlink()
{
    // The flash time is a whole cycle, on and off, so 1000 ms gives a timer of 500. Under 2 the
    // half would be 0; the caret then stays on without blinking.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    caretOn = hasFocus();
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
        const QRectF rect = caretRect();
        if (rect.isValid())
            viewport()->update(rect.toAlignedRect().adjusted(-1, -1, 1, 1));
    } else if (event->timerId() == autoScrollTimer.timerId()) {
        // While one of the selecting modes lasts and the pointer is outside the viewport, each
        // tick scrolls one line. The bar moves first, so that positionAt works from the new top.
        if (mouseMode == MouseMode::Select || mouseMode == MouseMode::Words || mouseMode == MouseMode::Lines) {
            const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
            if (!viewport()->rect().contains(point)) {
                verticalScrollBar()->triggerAction(point.y() < 0 ? QAbstractSlider::SliderSingleStepSub
                                                                 : QAbstractSlider::SliderSingleStepAdd);
                moveCaret(positionAt(point), true);
            }
        } else {
            autoScrollTimer.stop();
        }
    } else if (event->timerId() == tripleClickTimer.timerId()) {
        // Timer events repeat until stopped, so this one ends at its first tick.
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

// X11's primary selection holds what the user last selected.
void LogView::setSelectionClipboard() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (cursor.hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

// ---- editing ---------------------------------------------------------------

// The offsets of the change are taken before it, for a reader.
bool LogView::edit(const QString& inserted, bool recorded)
{
    const auto [from, to] = cursor.selection();
    // An empty insertion with nothing selected changes no text, so no undo step is recorded and
    // the redo list is kept.
    if (from == to && inserted.isEmpty())
        return false;
    const qsizetype start = lines.offsetOf(from);
    const qsizetype removed = lines.offsetOf(to) - start;
    const LogPosition caretBefore = cursor.position();
    try {
        const bool kept = removed <= LogUndo::removedLimit;
        // Read before the insertion takes it out of the text. Beyond removedLimit, 1048576 UTF-16
        // units, it is not copied and the undo lists are emptied, since the offsets of older steps
        // hold only for a text that can be brought back.
        QString removedText = recorded && kept ? lines.text(from, to) : QString();
        cursor.insert(inserted);
        // The lines below may now have other numbers, so their cached layouts go as well.
        layout.forgetFrom(from.line);
        if (recorded && kept)
            undo.record(start, std::move(removedText), inserted);
        else if (recorded)
            undo.forget();
    } catch (const std::bad_alloc&) {
        QApplication::beep();
        return false;
    }
    // The range must be right before cursorMoved scrolls to the caret. The text events go out
    // before the caret's, whose offset refers to the new text.
    updateScrollRange();
    textEdited(start, removed, inserted);
    cursorMoved(caretBefore, false);
    return true;
}

// The text comes back selected, as in a text edit.
void LogView::undoStep(bool again)
{
    const std::optional<LogUndo::Step> step = again ? undo.redo() : undo.undo();
    if (!step)
        return;
    const QString& gone = again ? step->removed : step->inserted;
    const QString& back = again ? step->inserted : step->removed;
    // For a step at 5 that replaced "abc" with "x", undo selects 5 to 6 and puts "abc" back, and
    // redo selects 5 to 8 and inserts "x".
    cursor.select(lines.positionOf(step->at), lines.positionOf(step->at + gone.size()));
    // Not recorded: the step has already moved to the other list, and recording it would add it
    // again and empty the redo list.
    edit(back, false);
}

void LogView::textEdited(qsizetype from, qsizetype removed, const QString& inserted)
{
    if (!QAccessible::isActive())
        return;
    if (removed > 0) {
        // Only the length of the removed text is known here, so that many spaces are sent for it.
        QAccessibleTextRemoveEvent gone(this, int(from), QString(removed, u' '));
        QAccessible::updateAccessibility(&gone);
    }
    if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent added(this, int(from), inserted);
        QAccessible::updateAccessibility(&added);
    }
}

void LogView::cut()
{
    if (!cursor.hasSelection())
        return;
    copy();
    edit(QString());
}

void LogView::paste()
{
    const QString pasted = Memo::pastedText(QGuiApplication::clipboard()->mimeData());
    // Without this test a paste that yields no text would delete the selection, as edit does with
    // an empty string.
    if (!pasted.isEmpty())
        edit(pasted);
}

void LogView::deleteSelection() { edit(QString()); }

void LogView::pasteAt(const LogPosition& at, const QMimeData* source)
{
    const QString pasted = Memo::pastedText(source);
    if (pasted.isEmpty())
        return;
    // The anchor moves along with the caret, so a selection elsewhere is dropped and its text
    // stays. This comes after the test above, so a source without text leaves caret and selection
    // alone.
    moveCaret(at, false);
    edit(pasted);
}
