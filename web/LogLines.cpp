#include "LogLines.h"

#include <cstring>
#include <string_view>

#include "TextLog.h"

LogLines::LogLines(const mirror::TextLog& textLog) : log(textLog), indexedGeneration(textLog.generation())
{
    advanceTable.fill(unknown);
    reset();
}

void LogLines::setLimit(std::uint32_t limit)
{
    widthLimit = limit;
    stale = true;
}

void LogLines::reset()
{
    lineStarts.assign({0, 1});
    wideLines.clear();
    indexedGeneration = log.generation();
    stale = false;
}

// The text indexed ends where the sentinel says; the last line, which has
// no '\n' yet, is scanned again when lines follow it, since the log writes
// a line's '\n' before the line.
LogLines::Change LogLines::update()
{
    const std::string_view text = log.text();
    Change change = Change::Extended;
    std::size_t indexedEnd = lineStarts.back() - 1;
    if (stale || log.generation() != indexedGeneration || text.size() < indexedEnd) {
        reset();
        indexedEnd = 0;
        change = Change::Rebuilt;
    } else if (text.size() == indexedEnd) {
        return Change::None;
    }
    lineStarts.pop_back();
    if (!wideLines.empty() && wideLines.back() == lineStarts.size() - 1)
        wideLines.pop_back();
    const char* data = text.data();
    std::size_t start = lineStarts.back();
    for (;;) {
        const void* newline = std::memchr(data + start, '\n', text.size() - start);
        const std::size_t end =
            newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - data) : text.size();
        if (tooWide(start, end))
            wideLines.push_back(static_cast<std::uint32_t>(lineStarts.size() - 1));
        if (!newline)
            break;
        start = end + 1;
        lineStarts.push_back(static_cast<std::uint32_t>(start));
    }
    lineStarts.push_back(static_cast<std::uint32_t>(text.size() + 1));
    return change;
}

// Two-byte characters below U+0100 are read from the table, all others
// count as too wide: the page measures their lines.
bool LogLines::tooWide(std::size_t from, std::size_t to) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(log.text().data());
    std::uint32_t width = 0;
    for (std::size_t i = from; i < to; ++i) {
        unsigned codePoint = bytes[i];
        if (codePoint >= 0x80) {
            if ((codePoint != 0xC2 && codePoint != 0xC3) || i + 1 == to || (bytes[i + 1] & 0xC0) != 0x80)
                return true;
            codePoint = ((codePoint & 0x1F) << 6) | (bytes[++i] & 0x3F);
        }
        width += advanceTable[codePoint];
        if (width > widthLimit)
            return true;
    }
    return false;
}
