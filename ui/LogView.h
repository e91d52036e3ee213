#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <cstddef>
#include <optional>
#include <utility>

#include "LogCursor.h"
#include "LogLayout.h"
#include "LogLineIndex.h"
#include "LogLines.h"
#include "LogUndo.h"

class QMenu;
class QMimeData;

namespace mirror {
class TextLog;
}

// The calculation log: shows a TextLog owned by the window, reading its text
// where it lies (LogLines), and lays out only the lines on the screen
// (LogLayout), as a QPlainTextEdit with WidgetWidth wraps and draws them.
// The vertical scroll bar counts lines of the log: its value is the first
// line shown, and at its maximum the last line sits at the bottom.
//
// The user can select (mouse, Shift with the movement keys, double click for
// a word, Ctrl+A), copy, and edit the text as in a text edit: typing,
// Backspace, Delete, Enter, paste, cut, drop and the input method. The view
// takes every such input itself; an edit costs the lines it touches. What
// the user typed stays until the next change of the log replaces it. Tab
// moves the focus on. An edit that finds no memory beeps and changes nothing.
class LogView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit LogView(const mirror::TextLog& log, QWidget* parent = nullptr);
    ~LogView() override;

    // Shows the log after a handler (rebuilt false) or after a paint pass,
    // which rebuilds it (rebuilt true). Unless the log is as it was and no
    // paint rebuilt it, edited text is dropped, the caret goes to the end of
    // the log and the view scrolls there. A log that extends the shown one
    // costs only its new lines. Growing the line index may throw
    // std::bad_alloc: the view then shows the lines indexed so far and the
    // exception goes on to the caller.
    void showLog(bool rebuilt);
    // What the last showLog found: no change, new lines at the end, or a
    // log rebuilt from its start.
    mirror::LogLineIndex::Change lastChange() const { return shownChange; }

    // The text shown: the log's, or the edited text.
    QString toPlainText() const { return lines.toPlainText(); }
    std::size_t lineCount() const { return lines.lineCount(); }
    // Whether the user's edits are shown instead of the log's text.
    bool edited() const { return lines.edited(); }

    QString selectedText() const { return cursor.selectedText(); }
    void selectAll();
    void copy() const;
    void cut();
    void paste();
    void deleteSelection();
    // Undo, Redo, Cut, Copy, Paste, Delete and Select All, as a text edit
    // offers them; the caller owns the menu.
    QMenu* createStandardContextMenu();

    // The text shown in UTF-16 offsets, each line end one unit, as a text
    // edit counts them: for the accessible interface.
    qsizetype characterCount() const { return lines.size(); }
    QString text(qsizetype start, qsizetype end) const;
    qsizetype caretOffset() const { return lines.offsetOf(cursor.position()); }
    qsizetype anchorOffset() const { return lines.offsetOf(cursor.anchorPosition()); }
    void select(qsizetype anchor, qsizetype caret);
    // In viewport coordinates; empty when the character's line does not
    // start on the screen.
    QRect characterRect(qsizetype offset) const;
    qsizetype offsetAt(QPoint viewportPoint) const;
    void ensureVisible(qsizetype offset);
    // The UTF-16 offsets of the start of the line before the one that holds
    // the offset and of the end of the line after it.
    std::pair<qsizetype, qsizetype> linesAround(qsizetype offset) const;
    void replace(qsizetype start, qsizetype end, const QString& text);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    LogLayout::Top top() const;
    void updateScrollRange();
    void scrollToEnd();
    LogPosition positionAt(QPointF viewportPoint) const { return layout.positionAt(top(), viewportPoint); }
    QRectF caretRect() const;

    // After the cursor moved: scroll to it, blink anew, tell a reader.
    void cursorMoved(const LogPosition& before, bool selectedBefore);
    void moveCaret(const LogPosition& to, bool keepAnchor);
    void selectionChanged();
    void ensureShown(const LogPosition& at);
    void setSelectionClipboard() const;
    bool moveByKey(QKeyEvent* event);
    bool editByKey(QKeyEvent* event);
    LogPosition pageMove(bool down);
    void extendByWords(const LogPosition& at, qreal x);
    LogPosition lineEnd(std::size_t line) const;
    void extendByLines(const LogPosition& at);
    void restartCaretBlink();

    // Replaces the selection; false when that changes nothing or finds no
    // memory (then it beeps). An edit of Undo or Redo is not recorded.
    bool edit(const QString& inserted, bool recorded = true);
    void undoStep(bool redo);
    void textEdited(qsizetype from, qsizetype removed, const QString& inserted);
    void pasteAt(const LogPosition& at, const QMimeData* source);
    void sendTextChange(mirror::LogLineIndex::Change change, std::size_t oldUtf16Size);

    LogLines lines;
    LogLayout layout;
    LogCursor cursor;
    LogUndo undo;
    mirror::LogLineIndex::Change shownChange = mirror::LogLineIndex::Change::None;
    // The height the caret keeps over a run of page moves.
    std::optional<qreal> pageCaretY;
    LogLayout::Top endTop{};
    QBasicTimer caretTimer;
    QBasicTimer autoScrollTimer;
    QBasicTimer tripleClickTimer;
    bool caretOn = false;
    // A press in the selection may start a drag of its text; a double or
    // triple click extends the selection by words or lines while the button
    // is held.
    enum class MouseMode { None, Select, Words, Lines, MaybeDrag };
    MouseMode mouseMode = MouseMode::None;
    QPoint pressPoint;
    // The word or line the double or triple click selected.
    std::pair<LogPosition, LogPosition> pressedWord{};
};
