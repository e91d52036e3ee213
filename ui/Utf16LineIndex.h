#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "LogLineIndex.h"

namespace mirror {
class TextLog;
}

// The log's line index (mirror::LogLineIndex) with the UTF-16 offsets of a
// text widget and of a screen reader: the offset of every 32nd line, at the
// index's own marks, and the indexed text's length; a line between two
// marks is measured from the mark before it.
class Utf16LineIndex {
public:
    using Change = mirror::LogLineIndex::Change;

    explicit Utf16LineIndex(const mirror::TextLog& log);
    Utf16LineIndex(const Utf16LineIndex&) = delete;
    Utf16LineIndex& operator=(const Utf16LineIndex&) = delete;

    // As mirror::LogLineIndex::update, the offsets with it.
    Change update() { return index.update(*this); }
    bool current() const { return index.current(); }
    std::size_t lineCount() const { return index.lineCount(); }
    std::string_view line(std::size_t i) const { return index.line(i); }
    // The indexed bytes.
    std::size_t size() const { return index.size(); }

    // The UTF-16 length of the indexed text, each '\n' one unit.
    std::size_t utf16Size() const { return endUtf16; }
    std::size_t utf16Start(std::size_t i) const;
    // The line that holds UTF-16 offset `offset`; the offset of a line's
    // '\n' (its end) belongs to that line.
    std::size_t lineAtUtf16(std::size_t offset) const;

    // The UTF-16 length of UTF-8 text, as QString::fromUtf8 decodes it.
    static std::size_t utf16Length(std::string_view utf8);

private:
    // What the index tells its update's observer, inline in its loop over
    // the lines.
    friend class mirror::LogLineIndex;
    void restart();
    void scanned(std::size_t, std::string_view piece) { endUtf16 += utf16Length(piece); }
    void ended(std::size_t line)
    {
        if ((line + 1) % mirror::LogLineIndex::linesPerMark == 0)
            addMark();
        ++endUtf16;
    }
    // The offset after the '\n' at the indexed end, for the line there.
    void addMark();

    mirror::LogLineIndex index;
    // marks[m]: the UTF-16 offset of line m * LogLineIndex::linesPerMark.
    std::vector<std::size_t> marks;
    std::size_t endUtf16 = 0;
};
