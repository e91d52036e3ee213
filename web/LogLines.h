#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "LogLineIndex.h"

namespace mirror {
class TextLog;
}

// The page's view of the log's line index (mirror::LogLineIndex): every
// line's start in one array the page reads in place, and which lines may be
// too wide for the log box.
//
// starts() holds lineCount() + 1 byte offsets: line i is the text from
// starts()[i] up to starts()[i + 1] - 1, its '\n' or the text's end. An
// empty text is one empty line, as in a text box.
//
// A line's width is bounded by the sum of its characters' advances from
// advances(); a line whose bound exceeds the limit is listed in wide(),
// for the page to measure it, and so is any line with a character the
// table has no advance for.
class LogLines {
public:
    using Change = mirror::LogLineIndex::Change;

    explicit LogLines(const mirror::TextLog& log);
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // The advance of each code point below 256 in 1/64 pixel, unknown for
    // those it has no advance for. A new limit makes the next update scan
    // the whole text.
    static constexpr std::uint16_t unknown = 0xFFFF;
    std::uint16_t* advances() { return advanceTable.data(); }
    void setLimit(std::uint32_t limit);

    Change update();

    std::uint32_t lineCount() const { return static_cast<std::uint32_t>(lineStarts.size() - 1); }
    const std::uint32_t* starts() const { return lineStarts.data(); }
    std::uint32_t wideCount() const { return static_cast<std::uint32_t>(wideLines.size()); }
    const std::uint32_t* wide() const { return wideLines.data(); }

private:
    // What the index tells its update's observer.
    friend class mirror::LogLineIndex;
    void restart();
    void scanned(std::size_t line, std::string_view piece);
    // The sentinel, one past the '\n', is the next line's start.
    void ended(std::size_t) { lineStarts.push_back(lineStarts.back() + 1); }
    bool tooWide(std::string_view line) const;

    const mirror::TextLog& log;
    mirror::LogLineIndex index;
    std::array<std::uint16_t, 256> advanceTable{};
    std::uint32_t widthLimit = 0;
    // The line starts with the end sentinel: the indexed text's size plus one.
    std::vector<std::uint32_t> lineStarts{0, 1};
    std::vector<std::uint32_t> wideLines;
};
