/*
 * Converts between line numbers and UTF-16 offsets for a log stored as UTF-8. While the line index
 * scans text, the running end offset grows and each block of lines adds a mark. Both lookups start
 * at a mark and measure forward line by line, so they stay within one block. Offsets cover only
 * text that update() has scanned.
 */
#include "Utf16LineIndex.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Utf8.h"

namespace {

constexpr std::size_t linesPerMark = mirror::LogLineIndex::linesPerMark;

}  // namespace

Utf16LineIndex::Utf16LineIndex(const mirror::TextLog& log) : index(log) { marks.push_back(0); }

void Utf16LineIndex::restart()
{
    marks.resize(1);
    endUtf16 = 0;
}

// ended() calls this before it counts the '\n', hence the 1 added here.
void Utf16LineIndex::addMark() { marks.push_back(endUtf16 + 1); }

std::size_t Utf16LineIndex::utf16Start(std::size_t i) const
{
    const std::size_t first = i - i % linesPerMark;
    std::size_t offset = marks[first / linesPerMark];
    if (first == i)
        return offset;
    std::string_view text = index.line(first);
    for (std::size_t line = first;;) {
        offset += utf16Length(text) + 1;
        if (++line == i)
            return offset;
        text = index.next(text);
    }
}

std::size_t Utf16LineIndex::lineAtUtf16(std::size_t offset) const
{
    // The first mark beyond the offset ends the block. As marks[0] is 0, one always precedes it
    // and the subtraction cannot wrap.
    const auto after = std::upper_bound(marks.begin(), marks.end(), offset);
    const auto m = static_cast<std::size_t>(after - marks.begin()) - 1;
    std::size_t i = m * linesPerMark;
    std::size_t start = marks[m];
    for (std::string_view text = index.line(i);; text = index.next(text), ++i) {
        const std::size_t length = utf16Length(text);
        // The last line takes any offset past the end, and the loop stops before stepping beyond
        // it.
        if (i + 1 == index.lineCount() || offset <= start + length)
            return i;
        start += length + 1;
    }
}

// ASCII eight bytes at a time; a character of four bytes is a surrogate
// pair. From a byte that starts no well-formed character on, Qt's own
// decoder counts (it puts a replacement character for each bad sequence).
std::size_t Utf16LineIndex::utf16Length(std::string_view utf8)
{
    std::size_t units = 0;
    std::size_t i = 0;
    const std::size_t n = utf8.size();
    while (i < n) {
        if (n - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, utf8.data() + i, 8);
            if ((word & 0x8080808080808080u) == 0) {
                units += 8;
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++units;
            ++i;
            continue;
        }
        const std::size_t length = mirror::utf8::firstCharacterLength(utf8.substr(i));
        if (length == 0)
            return units + static_cast<std::size_t>(QString::fromUtf8(utf8.data() + i, qsizetype(n - i)).size());
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}
