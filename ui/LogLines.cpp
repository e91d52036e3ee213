/*
 * Serves a text made of pieces, each a run of lines read through the log's index or lines held in
 * memory, by line number and by UTF-16 offset. A lookup finds its piece by binary search in
 * starts, then asks the index or the piece's own strings. replace splices new lines into the list
 * of pieces, while dropEdits brings it back to a single run of the log. A change of pieces must be
 * followed by recount, since starts, lines and utf16Size are derived from them.
 */
#include "LogLines.h"

#include <algorithm>
#include <iterator>

#include "TextLog.h"

namespace {

// QTextCursor::insertText's paragraph breaks.
QStringList splitLines(const QString& text)
{
    // The pair "\r\n" goes first: were '\r' replaced before it, "a\r\nb" would become three lines
    // instead of two. Empty text gives one empty string, so replace can count on a front and a
    // back.
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    unified.replace(QChar::ParagraphSeparator, u'\n');
    return unified.split(u'\n');
}

}  // namespace

LogLines::LogLines(const mirror::TextLog& textLog) : log(textLog), index(textLog) { dropEdits(); }

mirror::LogLineIndex::Change LogLines::update()
{
    mirror::LogLineIndex::Change change = mirror::LogLineIndex::Change::Rebuilt;
    try {
        change = index.update();
    } catch (...) {
        dropEdits();
        throw;
    }
    if (change != mirror::LogLineIndex::Change::None || !edited())
        dropEdits();
    return change;
}

void LogLines::dropEdits()
{
    std::vector<Piece> logOnly(1);
    logOnly.front().count = index.lineCount();
    pieces.swap(logOnly);
    recount();
}

void LogLines::recount()
{
    std::vector<Start> counted;
    counted.reserve(pieces.size());
    Start at{0, 0};
    for (const Piece& piece : pieces) {
        counted.push_back(at);
        at.line += piece.count;
        // Each piece is followed by one line end, hence the + 1. Pieces of 5 and 3 units start at
        // offsets 0 and 6 and leave at.offset at 10; no line end follows the last piece, so the
        // size is 9.
        at.offset += pieceLength(piece) + 1;
    }
    starts.swap(counted);
    lines = at.line;
    utf16Size = at.offset - 1;
}

// The piece's text with a unit for each line end between its lines.
qsizetype LogLines::pieceLength(const Piece& piece) const
{
    if (!piece.own.isEmpty()) {
        // The lines "ab" and "c" give 1 + 2 + 1 = 4, the length of "ab\nc".
        qsizetype length = piece.own.size() - 1;
        for (const QString& ownLine : piece.own)
            length += ownLine.size();
        return length;
    }
    // While the log is cleared its lines read empty, so only the line ends between them count.
    if (!index.current())
        return qsizetype(piece.count) - 1;
    const std::size_t last = piece.first + piece.count - 1;
    return qsizetype(index.utf16Start(last) - index.utf16Start(piece.first))
        + qsizetype(Utf16LineIndex::utf16Length(index.line(last)));
}

std::size_t LogLines::pieceOf(std::size_t line) const
{
    const auto after =
        std::upper_bound(starts.begin(), starts.end(), line, [](std::size_t l, const Start& s) { return l < s.line; });
    return std::size_t(std::distance(starts.begin(), after)) - 1;
}

QString LogLines::logLine(std::size_t i) const
{
    if (!index.current() || i >= index.lineCount())
        return QString();
    const std::string_view bytes = index.line(i);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

QString LogLines::line(std::size_t i) const
{
    if (i >= lines)
        return QString();
    const std::size_t p = pieceOf(i);
    const Piece& piece = pieces[p];
    const std::size_t within = i - starts[p].line;
    return piece.own.isEmpty() ? logLine(piece.first + within) : piece.own.at(qsizetype(within));
}

qsizetype LogLines::lineLength(std::size_t i) const
{
    if (i >= lines)
        return 0;
    const std::size_t p = pieceOf(i);
    const Piece& piece = pieces[p];
    const std::size_t within = i - starts[p].line;
    if (!piece.own.isEmpty())
        return piece.own.at(qsizetype(within)).size();
    if (!index.current())
        return 0;
    return qsizetype(Utf16LineIndex::utf16Length(index.line(piece.first + within)));
}

qsizetype LogLines::offsetOf(const LogPosition& at) const
{
    // A place past the text is clamped: a line too large counts as the last one, a column too
    // large as the line's end.
    const std::size_t line = std::min(at.line, lines - 1);
    const std::size_t p = pieceOf(line);
    const Piece& piece = pieces[p];
    const std::size_t within = line - starts[p].line;
    qsizetype offset = starts[p].offset;
    if (!piece.own.isEmpty()) {
        for (std::size_t l = 0; l < within; ++l)
            offset += piece.own.at(qsizetype(l)).size() + 1;
    } else if (index.current()) {
        offset += qsizetype(index.utf16Start(piece.first + within) - index.utf16Start(piece.first));
    }
    return offset + std::clamp<qsizetype>(at.column, 0, lineLength(line));
}

LogPosition LogLines::positionOf(qsizetype offset) const
{
    offset = std::clamp<qsizetype>(offset, 0, utf16Size);
    const auto after = std::upper_bound(starts.begin(), starts.end(), offset,
                                        [](qsizetype o, const Start& s) { return o < s.offset; });
    const std::size_t p = std::size_t(std::distance(starts.begin(), after)) - 1;
    const Piece& piece = pieces[p];
    qsizetype rest = offset - starts[p].offset;
    std::size_t line = starts[p].line;
    if (!piece.own.isEmpty()) {
        for (const QString& ownLine : piece.own) {
            // A line's end belongs to that line, hence <=. Over "ab" and "c", rest 2 stays in the
            // first line at column 2, while rest 3 becomes column 0 of the second.
            if (rest <= ownLine.size())
                break;
            rest -= ownLine.size() + 1;
            ++line;
        }
    } else if (index.current()) {
        const std::size_t base = index.utf16Start(piece.first);
        const std::size_t found = index.lineAtUtf16(base + std::size_t(rest));
        rest -= qsizetype(index.utf16Start(found) - base);
        line += found - piece.first;
    } else {
        return {line, 0};
    }
    return {line, std::min(rest, lineLength(line))};
}

// The lines of a run of the log lie together in its text: one conversion.
QString LogLines::text(const LogPosition& from, const LogPosition& to) const
{
    if (to <= from)
        return QString();
    QString result;
    std::size_t line = from.line;
    // Whole lines are gathered a piece at a time; what lies outside the two columns is cut off at
    // the end.
    while (line <= to.line && line < lines) {
        const std::size_t p = pieceOf(line);
        const Piece& piece = pieces[p];
        const std::size_t last = std::min(to.line, starts[p].line + piece.count - 1);
        if (line > from.line)
            result += u'\n';
        if (!piece.own.isEmpty()) {
            for (std::size_t l = line; l <= last; ++l) {
                if (l > line)
                    result += u'\n';
                result += piece.own.at(qsizetype(l - starts[p].line));
            }
        } else if (index.current()) {
            const std::string_view first = index.line(piece.first + (line - starts[p].line));
            const std::string_view end = index.line(piece.first + (last - starts[p].line));
            result += QString::fromUtf8(first.data(), qsizetype(end.data() + end.size() - first.data()));
        }
        line = last + 1;
    }
    result.chop(lineLength(to.line) - to.column);
    result.remove(0, from.column);
    return result;
}

// Everything is built aside and then swapped in.
LogPosition LogLines::replace(const LogPosition& from, const LogPosition& to, const QString& text)
{
    QStringList added = splitLines(text);
    // Taken before the rest of line to.line is joined on, since the new end lies before it.
    // Replacing columns 1 to 3 of "hello" with "X\nY" gives "hX" and "Ylo", with the end at column
    // 1 of the second line.
    const qsizetype lastLength = added.constLast().size();
    added.front().prepend(line(from.line).left(from.column));
    added.back().append(line(to.line).mid(to.column));
    const LogPosition newEnd{from.line + std::size_t(added.size() - 1),
                             added.size() == 1 ? from.column + lastLength : lastLength};

    std::vector<Piece> spliced;
    spliced.reserve(pieces.size() + 2);
    const auto keep = [&spliced](Piece piece) {
        if (piece.count == 0)
            return;
        // Neighbouring runs of own lines become one, so typing on in the same place does not add a
        // piece for each edit.
        if (!spliced.empty() && !spliced.back().own.isEmpty() && !piece.own.isEmpty()) {
            spliced.back().own += piece.own;
            spliced.back().count += piece.count;
        } else {
            spliced.push_back(std::move(piece));
        }
    };
    const auto part = [](const Piece& piece, std::size_t skip, std::size_t count) {
        Piece taken{piece.first + skip, count, {}};
        if (!piece.own.isEmpty()) {
            taken.first = 0;
            taken.own = piece.own.mid(qsizetype(skip), qsizetype(count));
        }
        return taken;
    };
    bool inserted = false;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const Piece& piece = pieces[p];
        const std::size_t begin = starts[p].line;
        const std::size_t finish = begin + piece.count;
        if (finish <= from.line || begin > to.line) {
            if (begin > to.line && !inserted) {
                keep({0, std::size_t(added.size()), added});
                inserted = true;
            }
            keep(piece);
            continue;
        }
        if (begin < from.line)
            keep(part(piece, 0, from.line - begin));
        if (!inserted && finish > to.line) {
            keep({0, std::size_t(added.size()), added});
            inserted = true;
        }
        if (finish > to.line + 1)
            keep(part(piece, to.line + 1 - begin, finish - to.line - 1));
    }
    if (!inserted)
        keep({0, std::size_t(added.size()), added});
    pieces.swap(spliced);
    try {
        recount();
    } catch (...) {
        // recount throws before it touches starts, lines or utf16Size, so putting the old pieces
        // back restores the whole state.
        pieces.swap(spliced);
        throw;
    }
    return newEnd;
}
