// The log view's input: keys, the input method, the mouse, the context menu
// and drops. Everything the user does to the log lands here and nowhere
// else: no event is passed on to another widget.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <limits>

#include "AltKey.h"
#include "LogKeys.h"
#include "LogView.h"
#include "Memo.h"

// Qt sends ShortcutOverride before it tries a key as a shortcut. Accepting it makes Qt deliver the
// key as an ordinary press instead, so it reaches keyPressEvent even when a window action uses the
// same keys.
bool LogView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && LogKeys::overridesShortcut(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

// Tries the key as an access key, then as Select All, Copy, Undo or Redo, then as a movement and
// last as an edit. A key that none of these takes is ignored, which lets Qt offer it to the parent
// widget.
void LogView::keyPressEvent(QKeyEvent* event)
{
    // This comes first so that such a key can't be taken for typed text further down. The event
    // stays accepted: the beep is all that happens.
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
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        undoStep(event->matches(QKeySequence::Redo));
        return;
    }
    if (moveByKey(event) || editByKey(event))
        return;
    event->ignore();
}

// Returns false only when the key is no movement, so that keyPressEvent goes on to editByKey. A
// movement that leaves the caret where it was still counts as handled.
bool LogView::moveByKey(QKeyEvent* event)
{
    const std::optional<LogKeys::Step> step = LogKeys::step(event);
    if (!step)
        return false;
    const LogPosition before = cursor.position();
    const bool selected = cursor.hasSelection();
    if (step->move) {
        cursor.move(*step->move, step->keepAnchor);
        cursorMoved(before, selected);
    } else {
        // pageMove scrolls the view but only computes the caret's new place; the cursor is set
        // here. The kept x and the page height are read before setPosition and cursorMoved and put
        // back afterwards, so that the next page move of the run starts from the same values
        // whatever those calls do to them.
        const LogPosition to = pageMove(step->pageDown);
        const qreal x = cursor.keptX();
        const std::optional<qreal> pageY = pageCaretY;
        cursor.setPosition(to, step->keepAnchor);
        cursor.keepX(x);
        cursorMoved(before, selected);
        pageCaretY = pageY;
    }
    // Only a move that keeps the anchor changes what is selected for other programs; a plain move
    // leaves the selection clipboard alone.
    if (step->keepAnchor)
        setSelectionClipboard();
    return true;
}

bool LogView::editByKey(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return true;
    }
    // Removal is an edit in two steps: selectForRemoval selects what the key should take away, and
    // edit replaces that with nothing. The key is used up even when there is nothing to remove, so
    // it does not travel on to the parent.
    if (const std::optional<LogCursor::Removal> removal = LogKeys::removal(event)) {
        if (cursor.selectForRemoval(*removal))
            edit(QString());
        return true;
    }
    if (const std::optional<QString> typed = LogKeys::typed(event)) {
        edit(*typed);
        return true;
    }
    return false;
}

// As QPlainTextEdit pages: down, the line with the first row that does not
// fit comes to the top; up, the line a viewport's height above. The caret
// then moves row by row, keeping its x, until it is back at the height it
// had (the first of a run of page moves sets it), or as far as it goes at
// either end of the text.
LogPosition LogView::pageMove(bool down)
{
    // The caret's height is measured from the top of the view, so the caret must be on the screen
    // before rowY is asked for it.
    ensureShown(cursor.position());
    const qreal x = cursor.keptX();
    qreal lastY = pageCaretY ? *pageCaretY : layout.rowY(top(), cursor.position());
    const qreal height = viewport()->height();
    const LogLayout::Top at = top();
    std::size_t line = at.line;
    qreal y = layout.topOffset(at);
    bool scrolls = true;
    if (down) {
        while (y + layout.blockHeight(line) <= height) {
            // The last line already fits, so there is nothing to scroll. No row starts as low as
            // the viewport's height, so with this lastY the caret loop below runs on to the last
            // row.
            if (line + 1 >= lines.lineCount()) {
                scrolls = false;
                lastY = height;
                break;
            }
            y += layout.blockHeight(line);
            ++line;
        }
    } else {
        while (y >= -height) {
            if (line == 0) {
                // Already at the very start: no row lies at minus infinity, so the caret loop runs
                // to the first row. If the view can still scroll up, the caret keeps its height
                // instead.
                if (at.line == 0 && at.row == 0)
                    lastY = -std::numeric_limits<qreal>::infinity();
                break;
            }
            --line;
            y -= layout.blockHeight(line);
        }
        const QTextLayout& laid = layout.laidOut(line);
        int row = 0;
        while (row < laid.lineCount() && laid.lineAt(row).naturalTextRect().top() < -height - y)
            ++row;
        if (row == laid.lineCount() && line + 1 < lines.lineCount() && line + 1 != at.line)
            ++line;
    }
    // Scrolls before the caret is moved, because the loop below measures rows against the new top.
    // The scroll bar holds an int, hence the bound on the line number.
    if (scrolls)
        verticalScrollBar()->setValue(int(std::min<std::size_t>(line, INT_MAX)));
    LogPosition to = cursor.position();
    // Down, the caret stops at the first row at or below lastY; up, at the first at or above it. A
    // caret at 60 that a scroll of 90 took to -30 passes 0 and 30 and stops at 60 again. rowMove
    // giving back the same position marks the end of the text.
    for (;;) {
        const LogPosition next = layout.rowMove(to, down ? 1 : -1, x);
        if (next == to)
            break;
        to = next;
        const qreal rowTop = layout.rowY(top(), to);
        if (down ? rowTop >= lastY : rowTop <= lastY)
            break;
    }
    cursor.keepX(x);
    pageCaretY = lastY;
    return to;
}

// Only committed text enters the log. An event that carries just a composition in progress is
// ignored and leaves the text as it is.
void LogView::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty()) {
        event->ignore();
        return;
    }
    const QString committed = event->commitString();
    edit(committed);
}

QVariant LogView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const LogPosition caret = cursor.position();
    const LogPosition anchor = cursor.anchorPosition();
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled();
    case Qt::ImReadOnly:
        return false;
    case Qt::ImCursorRectangle:
        return caretRect().translated(viewport()->pos());
    case Qt::ImCursorPosition:
        return int(caret.column);
    case Qt::ImAnchorPosition:
        return int(anchor.line == caret.line ? anchor.column : caret.column);
    case Qt::ImSurroundingText:
        return lines.line(caret.line);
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
    const LogPosition at = positionAt(point);
    // The third click arrives as a plain press. It counts as a triple click while the timer that
    // the double click started is running and the pointer is still near the point noted then.
    if (tripleClickTimer.isActive()
        && (point.toPoint() - pressPoint).manhattanLength() < QApplication::startDragDistance()) {
        tripleClickTimer.stop();
        pressedWord = {{at.line, 0}, lineEnd(at.line)};
        const LogPosition before = cursor.position();
        cursor.select(pressedWord.first, pressedWord.second);
        cursorMoved(before, true);
        mouseMode = MouseMode::Lines;
        return;
    }
    pressPoint = point.toPoint();
    const auto [from, to] = cursor.selection();
    // Shift is tested first, so a Shift press inside the selection moves its end rather than
    // preparing a drag.
    if (event->modifiers() & Qt::ShiftModifier) {
        moveCaret(at, true);
        mouseMode = MouseMode::Select;
    } else if (cursor.hasSelection() && from <= at && at <= to) {
        // The selection must survive the press, or there would be nothing to drag. mouseMoveEvent
        // starts the drag once the pointer has gone far enough; otherwise mouseReleaseEvent places
        // the caret as a click would.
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
        if ((point - pressPoint).manhattanLength() < QApplication::startDragDistance())
            return;
        // The text is copied out; a move would take it out of the log.
        mouseMode = MouseMode::None;
        // The mode is already None here, because exec runs its own event loop: later moves must
        // not extend the selection, nor a release place the caret. setMimeData hands the data over
        // to the drag.
        auto* dragged = new QMimeData;
        dragged->setText(selectedText());
        auto* drag = new QDrag(this);
        drag->setMimeData(dragged);
        drag->exec(Qt::CopyAction);
        return;
    }
    if (mouseMode == MouseMode::None)
        return;
    const LogPosition at = positionAt(point);
    if (mouseMode == MouseMode::Words)
        extendByWords(at, point.x());
    else if (mouseMode == MouseMode::Lines)
        extendByLines(at);
    else
        moveCaret(at, true);
    // Outside the viewport the timer ticks every 100 ms, so that scrolling can go on while the
    // pointer rests. A running timer is not started again, since each move would then put off its
    // next tick.
    if (viewport()->rect().contains(point))
        autoScrollTimer.stop();
    else if (!autoScrollTimer.isActive())
        autoScrollTimer.start(100, this);
}

void LogView::mouseReleaseEvent(QMouseEvent* event)
{
    autoScrollTimer.stop();
    // The middle button pastes the selection clipboard at the pointer, on platforms that have one.
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection())
            pasteAt(positionAt(event->position()), clipboard->mimeData(QClipboard::Selection));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The press fell in the selection but no drag came of it, so it was a click after all: the
    // caret goes there and the selection is dropped.
    if (mouseMode == MouseMode::MaybeDrag)
        moveCaret(positionAt(event->position()), false);
    mouseMode = MouseMode::None;
    setSelectionClipboard();
}

// QWidgetTextControl's drag after a double click: inside the clicked word
// the word stays selected; elsewhere the selection runs from the far end of
// that word to the start or the end of the word under the pointer, whichever
// is nearer, while the pointer is over that word.
void LogView::extendByWords(const LogPosition& at, qreal x)
{
    const auto [clickedStart, clickedEnd] = pressedWord;
    const LogPosition before = cursor.position();
    if (clickedStart <= at && at <= clickedEnd) {
        cursor.select(clickedStart, clickedEnd);
    } else if (const auto edge = layout.nearestWordEdge(at, x)) {
        // The anchor is the far end of the clicked word, so that word stays selected in either
        // direction. With the word at columns 6 to 11 and the pointer near the start of a word at
        // 0 to 5, the anchor is 11 and the caret 0. Where no word edge is found, the selection
        // stays as it was.
        cursor.select(at < clickedEnd ? clickedEnd : clickedStart, edge->first);
    } else {
        return;
    }
    cursorMoved(before, true);
}

// A line after a triple click runs on to the next line's start.
LogPosition LogView::lineEnd(std::size_t line) const
{
    return line + 1 < lines.lineCount() ? LogPosition{line + 1, 0} : LogPosition{line, lines.lineLength(line)};
}

// After a triple click the selection grows by whole lines from the clicked
// one, as in QWidgetTextControl.
void LogView::extendByLines(const LogPosition& at)
{
    const auto [clickedStart, clickedEnd] = pressedWord;
    const LogPosition before = cursor.position();
    if (clickedStart <= at && at <= clickedEnd)
        cursor.select(clickedStart, clickedEnd);
    else if (at < clickedEnd)
        cursor.select(clickedEnd, {at.line, 0});
    else
        cursor.select(clickedStart, lineEnd(at.line));
    cursorMoved(before, true);
}

// A double click selects the word under it; an empty row selects nothing.
void LogView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const LogPosition at = positionAt(event->position());
    pressPoint = event->position().toPoint();
    // Started before the test for an empty row, so a third click selects the line there too.
    tripleClickTimer.start(QApplication::doubleClickInterval(), this);
    const QTextLine row = layout.laidOut(at.line).lineForTextPosition(int(at.column));
    if (!row.isValid() || row.textLength() == 0) {
        moveCaret(at, false);
        mouseMode = MouseMode::Select;
        return;
    }
    pressedWord = layout.wordAt(at);
    const LogPosition before = cursor.position();
    cursor.select(pressedWord.first, pressedWord.second);
    cursorMoved(before, true);
    mouseMode = MouseMode::Words;
    setSelectionClipboard();
}

// ---- menu and drops --------------------------------------------------------

// The actions of QWidgetTextControl's menu, with its texts and names.
QMenu* LogView::createStandardContextMenu()
{
    auto* menu = new QMenu(this);
    // The shortcut is only text after a tab, which the menu draws in its shortcut column. The
    // action gets no shortcut of its own, so the keys still go through keyPressEvent.
    const auto shortcut = [](QKeySequence::StandardKey key) {
        return QGuiApplication::styleHints()->showShortcutsInContextMenus()
            ? u'\t' + QKeySequence(key).toString(QKeySequence::NativeText)
            : QString();
    };
    // The texts are looked up in Qt's own translation context, so Qt's translations serve here.
    // What is enabled is settled when the menu is built and does not follow later changes.
    const auto add = [&](const char* text, QKeySequence::StandardKey key, const char* name, bool enabled, auto&& slot) {
        QAction* action = menu->addAction(QCoreApplication::translate("QWidgetTextControl", text) + shortcut(key));
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    const bool selected = cursor.hasSelection();
    const bool pastable = !Memo::pastedText(QGuiApplication::clipboard()->mimeData()).isEmpty();
    add("&Undo", QKeySequence::Undo, "edit-undo", undo.canUndo(), [this] { undoStep(false); });
    add("&Redo", QKeySequence::Redo, "edit-redo", undo.canRedo(), [this] { undoStep(true); });
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, "edit-cut", selected, [this] { cut(); });
    add("&Copy", QKeySequence::Copy, "edit-copy", selected, [this] { copy(); });
    add("&Paste", QKeySequence::Paste, "edit-paste", pastable, [this] { paste(); });
    QAction* remove = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Delete"));
    remove->setObjectName(QStringLiteral("edit-delete"));
    remove->setEnabled(selected);
    connect(remove, &QAction::triggered, this, [this] { deleteSelection(); });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, "select-all", characterCount() > 0, [this] { selectAll(); });
    return menu;
}

void LogView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint global = event->globalPos();
    // A menu called by key opens at the caret, which is scrolled into view first so that it has a
    // place on the screen. Without a valid rectangle the menu opens at the viewport's top left
    // corner.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        ensureShown(cursor.position());
        const QRectF rect = caretRect();
        global = viewport()->mapToGlobal(rect.isValid() ? rect.center().toPoint() : QPoint());
    }
    QMenu* menu = createStandardContextMenu();
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

void LogView::dragEnterEvent(QDragEnterEvent* event)
{
    if (Memo::pastedText(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

// The answer depends only on the data, not on the pointer, so text can be dropped anywhere in the
// view.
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
