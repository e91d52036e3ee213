#pragma once

#include <QString>
#include <optional>
#include <utility>

#include "LogLines.h"

class LogLayout;

// The caret and the selection of the log box, and the moves and edits of a
// text edit's keys, as QTextCursor gives them to QPlainTextEdit: the caret
// moves by characters, words, wrapped rows and lines, keeping its x on the
// way up and down; typing replaces the selection; Backspace and Delete
// remove it or a character or a word next to the caret.
class LogCursor {
public:
    enum class Move { Left, Right, WordLeft, WordRight, Up, Down, RowStart, RowEnd, LineStart, LineEnd, Start, End };
    enum class Removal { PreviousCharacter, NextCharacter, PreviousWord, NextWord, LineEnd, Line };

    LogCursor(LogLines& lines, const LogLayout& layout);

    const LogPosition& position() const { return caret; }
    const LogPosition& anchorPosition() const { return anchor; }
    bool hasSelection() const { return anchor != caret; }
    std::pair<LogPosition, LogPosition> selection() const { return {std::min(anchor, caret), std::max(anchor, caret)}; }
    QString selectedText() const;

    // Places the caret; without keepAnchor the selection ends there.
    void setPosition(const LogPosition& to, bool keepAnchor);
    void select(const LogPosition& from, const LogPosition& to);
    void selectAll();
    // After the text changed under the cursor: both ends at its end.
    void reset();

    // A move without Shift ends a selection at its side.
    void move(Move move, bool keepAnchor);
    // The x that up, down and page moves keep, unset by any other move.
    qreal keptX() const;
    void keepX(qreal x) { caretX = x; }

    // Replaces the selection; throws std::bad_alloc with the text unchanged.
    void insert(const QString& text);
    // Selects what the removal takes without a selection: false when there
    // is nothing to take.
    bool selectForRemoval(Removal removal);

private:
    LogLines& text;
    const LogLayout& layout;
    LogPosition caret;
    LogPosition anchor;
    std::optional<qreal> caretX;
};
