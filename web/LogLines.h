#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirror {
class TextLog;
}

// Where the lines of the page's log start, and which lines may be too wide
// for the log box, read from the log's own text: no copy of it is kept.
//
// starts() holds lineCount() + 1 byte offsets: line i is the text from
// starts()[i] up to starts()[i + 1] - 1, its '\n' or the text's end. An
// empty text is one empty line, as in a text box.
//
// A line's width is bounded by the sum of its characters' advances from
// setAdvances(); a line whose bound exceeds the limit is listed in wide(),
// for the page to measure it, and so is any line with a character the
// table has no advance for. While the log's generation stays the one
// indexed, its text only grows at its end, so an update scans just the new
// bytes; after a clear it scans the whole text.
class LogLines {
public:
    explicit LogLines(const mirror::TextLog& log);

    enum class Change { None, Extended, Rebuilt };

    // The advance of each code point below 256 in 1/64 pixel, unknown for
    // those it has no advance for; the next update scans the whole text.
    static constexpr std::uint16_t unknown = 0xFFFF;
    std::uint16_t* advances() { return advanceTable.data(); }
    void setLimit(std::uint32_t limit);

    Change update();

    std::uint32_t lineCount() const { return static_cast<std::uint32_t>(lineStarts.size() - 1); }
    const std::uint32_t* starts() const { return lineStarts.data(); }
    std::uint32_t wideCount() const { return static_cast<std::uint32_t>(wideLines.size()); }
    const std::uint32_t* wide() const { return wideLines.data(); }

private:
    void reset();
    bool tooWide(std::size_t from, std::size_t to) const;

    const mirror::TextLog& log;
    std::uint64_t indexedGeneration;
    bool stale = true;
    std::array<std::uint16_t, 256> advanceTable{};
    std::uint32_t widthLimit = 0;
    // The line starts with the end sentinel: the text's size plus one.
    std::vector<std::uint32_t> lineStarts;
    std::vector<std::uint32_t> wideLines;
};
