#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>
#include <QTextOption>
#include <compare>
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>

#include "LogLineIndex.h"
#include "Memo.h"

class QMenu;
class QMimeData;
class QTextLayout;

namespace mirror {
class TextLog;
}

// The calculation log: shows a TextLog owned by the window, reading its text
// where it lies (LogLineIndex), and lays out only the lines on the screen,
// one QTextLayout each, wrapped at the widget's width as a QPlainTextEdit
// with WidgetWidth wraps them and drawn as it draws them. The vertical scroll
// bar counts lines of the log: its value is the first line shown, and at its
// maximum the last line sits at the bottom.
//
// The user can select (mouse, Shift with the movement keys, double click for
// a word, Ctrl+A), copy the plain text and move a caret. The log is not read
// only: the first input that edits (a printable key, Backspace, Delete,
// Enter, a paste, a cut, a drop) turns the view into a Memo holding the whole
// text, at the caret, which takes that input and what follows, until the
// next change of the log replaces it. Tab moves the focus on.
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
    LogLineIndex::Change lastChange() const { return shownChange; }

    // The text shown: the log's, or the edited text.
    QString toPlainText() const;
    // The lines of the log the view shows: 1 for an empty log.
    std::size_t lineCount() const { return index.lineCount(); }
    // The Memo that holds the text while the user edits it, otherwise null.
    Memo* editor() const { return editingMemo; }

    QString selectedText() const;
    void selectAll();
    void copy() const;
    // Undo, Redo, Cut, Copy, Paste, Delete and Select All, as a text edit
    // offers them; the caller owns the menu.
    QMenu* createStandardContextMenu();

    // The text shown in UTF-16 offsets, each line end one unit, as a text
    // edit counts them: for the accessible interface.
    qsizetype characterCount() const;
    QString text(qsizetype start, qsizetype end) const;
    qsizetype caretOffset() const;
    qsizetype anchorOffset() const;
    void select(qsizetype anchor, qsizetype caret);
    // In viewport coordinates; empty when the character's line does not
    // start on the screen, or while the Memo holds the text.
    QRect characterRect(qsizetype offset) const;
    qsizetype offsetAt(QPoint viewportPoint) const;
    void ensureVisible(qsizetype offset);
    // The UTF-16 offsets of the start of the line before the one that holds
    // the offset and of the end of the line after it.
    std::pair<qsizetype, qsizetype> linesAround(qsizetype offset) const;
    // Edits the text: the view turns into its Memo first.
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
    // A place between characters: a line and a UTF-16 column in it.
    struct Position {
        std::size_t line;
        qsizetype column;
        auto operator<=>(const Position&) const = default;
    };
    // The top of the view: a line and the first of its wrapped rows shown.
    struct Top {
        std::size_t line;
        int row;
    };
    struct LaidLine {
        std::unique_ptr<QTextLayout> layout;
        // What QPlainTextEdit's document layout gives the line's block.
        qreal height = 0;
    };

    QString lineText(std::size_t line) const;
    qsizetype lineLength(std::size_t line) const;
    const LaidLine& laidOut(std::size_t line) const;
    qreal blockHeight(std::size_t line) const;
    void forgetLayouts();
    Top top() const;
    qreal topOffset(const Top& at) const;
    void updateScrollRange();
    void scrollToEnd();

    Position positionAt(QPointF viewportPoint) const;
    Position positionOf(qsizetype offset) const;
    qsizetype offsetOf(const Position& position) const;
    Position endPosition() const;
    bool hasSelection() const { return anchor != caret; }
    std::pair<Position, Position> selection() const;
    QString textBetween(const Position& from, const Position& to) const;
    std::optional<qreal> shownTop(std::size_t line) const;
    // The caret's line in viewport coordinates, if its line starts on the
    // screen.
    QRectF caretRect() const;
    void moveCaret(const Position& to, bool keepAnchor);
    void ensureCaretVisible() { ensureShown(caret); }
    void ensureShown(const Position& at);
    void setSelectionClipboard() const;
    bool moveByKey(QKeyEvent* event);
    Position rowMove(const Position& from, int rows) const;
    qreal rowY(const Position& at) const;
    Position pageMove(bool down);
    Position wordStart(const Position& from) const;
    Position wordEnd(const Position& from) const;
    std::pair<Position, Position> wordAt(const Position& at) const;
    void extendByWords(const Position& at, qreal x);
    Position lineEnd(std::size_t line) const;
    void extendByLines(const Position& at);
    void selectionChanged();
    void restartCaretBlink();

    bool editsText(QKeyEvent* event) const;
    void startEditing();
    void stopEditing();
    void pasteAt(const Position& at, const QMimeData* source);
    void sendTextChange(LogLineIndex::Change change, std::size_t oldUtf16Size);

    const mirror::TextLog& log;
    LogLineIndex index;
    LogLineIndex::Change shownChange = LogLineIndex::Change::None;
    QTextOption textOption;
    Position caret{};
    Position anchor{};
    // The x the caret keeps on the way up or down, -1 when unset, and the
    // height it keeps over a run of page moves.
    qreal caretX = -1;
    std::optional<qreal> pageCaretY;
    Top endTop{};
    mutable std::unordered_map<std::size_t, LaidLine> layouts;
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
    std::pair<Position, Position> pressedWord{};
    QPointer<Memo> editingMemo;
};
