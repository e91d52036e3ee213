#include "LogLines.h"

#include "TextLog.h"

LogLines::LogLines(const mirror::TextLog& textLog) : log(textLog), index(textLog) { advanceTable.fill(unknown); }

void LogLines::setLimit(std::uint32_t limit)
{
    widthLimit = limit;
    index.rescan();
}

LogLines::Change LogLines::update() { return index.update(*this); }

void LogLines::restart()
{
    lineStarts.assign({0, 1});
    wideLines.clear();
}

// The last line is measured again whole when it grows; the sentinel
// follows its end.
void LogLines::scanned(std::size_t line, std::string_view piece)
{
    const char* const text = log.text().data();
    const std::uint32_t start = lineStarts[line];
    const auto pieceEnd = static_cast<std::uint32_t>(piece.data() + piece.size() - text);
    const bool listed = !wideLines.empty() && wideLines.back() == line;
    if (tooWide(std::string_view(text + start, pieceEnd - start))) {
        if (!listed)
            wideLines.push_back(static_cast<std::uint32_t>(line));
    } else if (listed) {
        wideLines.pop_back();
    }
    lineStarts.back() = pieceEnd + 1;
}

// Two-byte characters below U+0100 are read from the table, all others
// count as too wide: the page measures their lines.
bool LogLines::tooWide(std::string_view line) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t to = line.size();
    std::uint32_t width = 0;
    for (std::size_t i = 0; i < to; ++i) {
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
