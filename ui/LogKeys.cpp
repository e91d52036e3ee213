/*
 * Translates key events into moves, removals and typed text without touching the cursor or the
 * text. Each function is a stateless question about one event and answers with an empty optional
 * when the key is not of its kind, so a caller can ask them in turn. The bindings sit in two
 * tables that are searched from the top, the first match deciding. overridesShortcut reuses the
 * same lookups, so a binding added to a table is also claimed ahead of shortcuts.
 */
#include "LogKeys.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <algorithm>
#include <initializer_list>

namespace {

using Move = LogCursor::Move;
using Removal = LogCursor::Removal;

// A row pairs the plain binding of a move with its selecting one. An unset target stands for a
// page, and only then does pageDown matter.
struct MoveKey {
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey select;
    std::optional<Move> to;
    bool pageDown;
};

const MoveKey moveKeys[] = {
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Move::Left, false},
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Move::Right, false},
    {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Move::WordLeft, false},
    {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Move::WordRight, false},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Move::Up, false},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Move::Down, false},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Move::RowStart, false},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Move::RowEnd, false},
    {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, Move::LineStart, false},
    {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, Move::LineEnd, false},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Move::Start, false},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Move::End, false},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, std::nullopt, false},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, std::nullopt, true},
};

struct RemovalKey {
    QKeySequence::StandardKey key;
    Removal removal;
};

const RemovalKey removalKeys[] = {
    {QKeySequence::Delete, Removal::NextCharacter},           {QKeySequence::DeleteEndOfWord, Removal::NextWord},
    {QKeySequence::DeleteStartOfWord, Removal::PreviousWord}, {QKeySequence::DeleteEndOfLine, Removal::LineEnd},
    {QKeySequence::DeleteCompleteLine, Removal::Line},        {QKeySequence::Backspace, Removal::PreviousCharacter},
};

bool matchesAny(const QKeyEvent* event, std::initializer_list<QKeySequence::StandardKey> keys)
{
    return std::any_of(keys.begin(), keys.end(),
                       [event](QKeySequence::StandardKey key) { return event->matches(key); });
}

}  // namespace

std::optional<LogKeys::Step> LogKeys::step(const QKeyEvent* event)
{
    for (const MoveKey& key : moveKeys) {
        // The selecting binding also sets keepAnchor in the step, which is what makes the cursor
        // extend the selection instead of ending it.
        const bool selects = event->matches(key.select);
        if (selects || event->matches(key.move))
            return Step{key.to, key.pageDown, selects};
    }
    return std::nullopt;
}

// Backspace with Shift deletes too, as in QPlainTextEdit.
std::optional<LogCursor::Removal> LogKeys::removal(const QKeyEvent* event)
{
    for (const RemovalKey& key : removalKeys) {
        if (event->matches(key.key))
            return key.removal;
    }
    // Masking out Shift leaves zero for Backspace alone or with Shift; with Ctrl, Alt or Meta held
    // a bit remains, and the key counts only if the table has a binding for it.
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier))
        return Removal::PreviousCharacter;
    return std::nullopt;
}

std::optional<QString> LogKeys::typed(const QKeyEvent* event)
{
    // Tested before the event's text, because Enter delivers a carriage return, which is not
    // printable and would be turned down below.
    if (matchesAny(event, {QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator}))
        return QStringLiteral("\n");
    const QString text = event->text();
    // Only the first character is tested. This turns down keys whose text is a control character,
    // such as Escape or Backspace, as well as keys without text, such as the arrows.
    if (text.isEmpty() || !(text.front().isPrint() || text.front() == u'\t'))
        return std::nullopt;
    // Ctrl or Meta with a key is a command, not a character (Ctrl+Alt is
    // AltGr on some keyboards and types).
    const Qt::KeyboardModifiers held = event->modifiers();
    if ((held & Qt::ControlModifier) && !(held & Qt::AltModifier))
        return std::nullopt;
    if (held & Qt::MetaModifier)
        return std::nullopt;
    return text;
}

bool LogKeys::overridesShortcut(const QKeyEvent* event)
{
    if (matchesAny(event,
                   {QKeySequence::Copy, QKeySequence::SelectAll, QKeySequence::Paste, QKeySequence::Cut,
                    QKeySequence::Undo, QKeySequence::Redo}))
        return true;
    if (step(event) || removal(event))
        return true;
    // Qt numbers character keys below Key_Escape and special keys from it upwards. So a plain or
    // shifted letter and a keypad digit are claimed, while F5 or Ctrl with a letter outside the
    // bindings is left to the window.
    return (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0 && event->key() < Qt::Key_Escape;
}
