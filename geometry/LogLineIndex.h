#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace mirror {

class TextLog;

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
// is the index's Observer and is told each piece of text as it is scanned.
class LogLineIndex {
public:
    enum class Change { None, Extended, Rebuilt };

    // Each call is taken whole or, throwing, not at all: the index then
    // stays where it was, and the next update goes on from there with the
    // same call.
    class Observer {
    public:
        // The index starts again from an empty text; must not throw.
        virtual void restart() = 0;
        // `piece`: the bytes of line `line` that follow those told before,
        // up to its '\n' or the text's end; never empty.
        virtual void scanned(std::size_t line, std::string_view piece) = 0;
        // Line `line` ends with the '\n' after what was told; line + 1
        // starts after it.
        virtual void ended(std::size_t line) = 0;

    protected:
        ~Observer() = default;
    };

    explicit LogLineIndex(const TextLog& log, Observer* observer = nullptr);

    // Brings the index up to the log's text. Growing the index may throw
    // std::bad_alloc (and the observer may throw): the index then covers
    // the text up to the end of a line or past its '\n', and the next update
    // carries on from there.
    Change update();
    // The next update indexes the whole text again, as after a clear.
    void rescan() { rescanNext = true; }

    // Whether the indexed text is still the start of the log's text: false
    // when the log was cleared since the last update, until the next one.
    bool current() const;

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

    const TextLog& log;
    Observer* observer;
    std::uint64_t indexedGeneration;
    bool rescanNext = false;
    // marks[m]: the byte offset of line m * linesPerMark.
    std::vector<std::size_t> marks;
    std::size_t lines = 1;
    std::size_t end = 0;
};

}  // namespace mirror
