#pragma once

#include <QString>
#include <QStringList>
#include <compare>
#include <cstddef>
#include <vector>

#include "Utf16LineIndex.h"

namespace mirror {
class TextLog;
}

// A place between characters of the log box's text: a line and a UTF-16
// column in it.
struct LogPosition {
    std::size_t line = 0;
    qsizetype column = 0;
    auto operator<=>(const LogPosition&) const = default;
};

// The lines the log box shows: the log's own text, read where it lies
// (Utf16LineIndex), with what the user typed laid over it. The text is a list
// of pieces, each a run of the log's lines or lines of the user's own, so
// that an edit costs the lines it touches and never a copy of the log. The
// offsets are a text edit's: UTF-16, each line end one unit.
//
// Until the next update the log's lines must stay as they were indexed;
// while the log is cleared and not yet indexed again its lines read empty.
class LogLines {
public:
    explicit LogLines(const mirror::TextLog& log);

    // Indexes what the log gained and drops the user's edits when the log
    // changed. Throws std::bad_alloc as mirror::LogLineIndex::update does; the text
    // is then the log's lines indexed so far.
    mirror::LogLineIndex::Change update();
    // Back to the log's own text.
    void dropEdits();
    bool edited() const { return pieces.size() != 1 || !pieces.front().own.isEmpty(); }
    // The log's bytes indexed, for telling whether it changed.
    std::size_t indexedBytes() const { return index.size(); }

    std::size_t lineCount() const { return lines; }
    QString line(std::size_t i) const;
    qsizetype lineLength(std::size_t i) const;
    qsizetype size() const { return utf16Size; }
    qsizetype offsetOf(const LogPosition& at) const;
    // The position of a UTF-16 offset, clamped to the text.
    LogPosition positionOf(qsizetype offset) const;
    LogPosition end() const { return {lines - 1, lineLength(lines - 1)}; }
    QString text(const LogPosition& from, const LogPosition& to) const;
    QString toPlainText() const { return text({}, end()); }

    // Replaces the text from `from` to `to` (both in the text, from <= to)
    // with `text`, in which "\n", "\r\n", "\r" and U+2029 break lines, and
    // gives the end of the new text. On std::bad_alloc nothing has changed.
    LogPosition replace(const LogPosition& from, const LogPosition& to, const QString& text);

private:
    // A run of `count` lines: the log's from line `first` on, or `own`.
    struct Piece {
        std::size_t first = 0;
        std::size_t count = 0;
        QStringList own;
    };
    struct Start {
        std::size_t line;
        qsizetype offset;
    };

    std::size_t pieceOf(std::size_t line) const;
    qsizetype pieceLength(const Piece& piece) const;
    QString logLine(std::size_t i) const;
    void recount();

    const mirror::TextLog& log;
    Utf16LineIndex index;
    std::vector<Piece> pieces;
    // starts[p]: the first line and UTF-16 offset of pieces[p].
    std::vector<Start> starts;
    std::size_t lines = 1;
    qsizetype utf16Size = 0;
};
