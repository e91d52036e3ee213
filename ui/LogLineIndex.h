#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace mirror {
class TextLog;
}

// Where the lines of a TextLog start, read from the log's own text: no copy
// of it is kept. Every 32nd line start is stored with its UTF-16 offset (the
// offsets of a text widget and of a screen reader); a line between two marks
// is found by scanning for '\n' from the mark before it, at most 31 short
// lines.
//
// While the log's generation stays the one indexed, its text only grows at
// its end, so an update scans just the bytes after the indexed end; after a
// clear it scans the whole text. An empty text is one empty line, as in a
// text edit.
class LogLineIndex {
public:
    explicit LogLineIndex(const mirror::TextLog& log);

    enum class Change { None, Extended, Rebuilt };

    // Brings the index up to the log's text. Growing the index may throw
    // std::bad_alloc: the index then covers the text up to the end of a
    // line, and the next update carries on from there.
    Change update();

    // Whether the indexed text is still the start of the log's text: false
    // when the log was cleared since the last update, until the next one.
    bool current() const;

    std::size_t lineCount() const { return lines; }
    // Line i without its '\n'; only while current().
    std::string_view line(std::size_t i) const;
    // The UTF-16 length of the indexed text, each '\n' one unit.
    std::size_t utf16Size() const { return endUtf16; }
    std::size_t utf16Start(std::size_t i) const;
    // The line that holds UTF-16 offset `offset`; the offset of a line's
    // '\n' (its end) belongs to that line.
    std::size_t lineAtUtf16(std::size_t offset) const;
    // The indexed bytes.
    std::size_t size() const { return end; }

    // The UTF-16 length of UTF-8 text, as QString::fromUtf8 decodes it.
    static std::size_t utf16Length(std::string_view utf8);

private:
    struct Mark {
        std::size_t byte;
        std::size_t utf16;
    };
    static constexpr std::size_t linesPerMark = 32;

    std::size_t byteStart(std::size_t i) const;
    void reset();

    const mirror::TextLog& log;
    std::uint64_t indexedGeneration;
    // marks[m]: the start of line m * linesPerMark.
    std::vector<Mark> marks;
    std::size_t lines = 1;
    std::size_t end = 0;
    std::size_t endUtf16 = 0;
};
