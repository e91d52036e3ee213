#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "TextLog.h"

namespace mirror {

// Where the lines of a TextLog start, read from the log's own text: no copy
// of it is kept. Every 32nd line start is stored; a line between two marks
// is found by scanning for '\n' from the mark before it, at most 31 lines.
//
// While the log's generation stays the one indexed, its text only grows at
// its end, so an update scans just the bytes after the indexed end; after a
// clear it scans the whole text. An empty text is one empty line, as in a
// text box.
//
// A front end that keeps more for each line (its own offsets, its widths)
// has an update tell it each piece of text as it is scanned.
class LogLineIndex {
public:
    enum class Change { None, Extended, Rebuilt };

    explicit LogLineIndex(const TextLog& log);

    // Brings the index up to the log's text. Growing the index may throw
    // std::bad_alloc: the index then covers the text up to the end of a line
    // or past its '\n', and the next update carries on from there.
    Change update();
    // The same, telling `observer` what it scans:
    //   restart()             the index starts again from an empty text;
    //                         must not throw;
    //   scanned(line, piece)  the bytes of line `line` that follow those told
    //                         before, up to its '\n' or the text's end; never
    //                         empty;
    //   ended(line)           line `line` ends with the '\n' after what was
    //                         told; line + 1 starts after it.
    // Each call is taken whole or, throwing, not at all: the index then stays
    // where it was, and the next update goes on from there with the same
    // call. A template, so that the calls for each line are inlined.
    template <typename Observer> Change update(Observer& observer);
    // The next update indexes the whole text again, as after a clear.
    void rescan() { rescanNext = true; }

    // Whether the indexed text is still the start of the log's text: false
    // when the log was cleared since the last update, until the next one.
    bool current() const { return log.generation() == indexedGeneration && log.text().size() >= end; }

    std::size_t lineCount() const { return lines; }
    // Line i without its '\n'; only while current().
    std::string_view line(std::size_t i) const;
    // The byte offset where line i starts; only while current().
    std::size_t lineStart(std::size_t i) const;
    // The line after `line`, a line of this index that is not the last:
    // for reading lines in a row without a scan from the mark for each.
    std::string_view next(std::string_view line) const;
    // The indexed bytes.
    std::size_t size() const { return end; }

    static constexpr std::size_t linesPerMark = 32;

private:
    void reset();
    void makeRoomForMark();

    const TextLog& log;
    std::uint64_t indexedGeneration;
    bool rescanNext = false;
    // marks[m]: the byte offset of line m * linesPerMark.
    std::vector<std::size_t> marks;
    std::size_t lines = 1;
    std::size_t end = 0;
};

// A line's bytes and its '\n' are committed each after the observer took
// them, the '\n' once its mark has room too, so that a failure leaves the
// index and the observer at the same place.
template <typename Observer> LogLineIndex::Change LogLineIndex::update(Observer& observer)
{
    Change change = Change::Extended;
    if (rescanNext || !current()) {
        reset();
        observer.restart();
        change = Change::Rebuilt;
    } else if (log.text().size() == end) {
        return Change::None;
    }
    const char* data = log.text().data();
    const std::size_t size = log.text().size();
    for (;;) {
        const std::size_t from = end;
        const auto* newline = static_cast<const char*>(std::memchr(data + from, '\n', size - from));
        const std::size_t lineEnd = newline ? static_cast<std::size_t>(newline - data) : size;
        if (lineEnd > from) {
            observer.scanned(lines - 1, std::string_view(data + from, lineEnd - from));
            end = lineEnd;
        }
        if (!newline) {
            return change;
        }
        const std::size_t line = lines - 1;
        if ((line + 1) % linesPerMark == 0) {
            makeRoomForMark();
            observer.ended(line);
            marks.push_back(lineEnd + 1);
        } else {
            observer.ended(line);
        }
        end = lineEnd + 1;
        lines = line + 2;
    }
}

}  // namespace mirror
