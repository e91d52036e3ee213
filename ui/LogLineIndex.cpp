/*
 * Finds the lines of a growing text and converts between line numbers, bytes and UTF-16 offsets.
 * update() scans the new bytes and stores a mark at every 32nd line; the lookups start at the
 * nearest mark before their goal and walk on newline by newline. They read the log's own text, so
 * they hold only until the log is cleared and update() has to run again.
 */
#include "LogLineIndex.h"

#include <QString>
#include <algorithm>
#include <cstring>

#include "TextLog.h"
#include "Utf8.h"

namespace {

const char* findNewline(const char* from, std::size_t length)
{
    return static_cast<const char*>(std::memchr(from, '\n', length));
}

}  // namespace

LogLineIndex::LogLineIndex(const mirror::TextLog& textLog) : log(textLog), indexedGeneration(textLog.generation())
{
    marks.push_back({0, 0});
}

void LogLineIndex::reset()
{
    marks.resize(1);
    lines = 1;
    end = 0;
    endUtf16 = 0;
    indexedGeneration = log.generation();
}

bool LogLineIndex::current() const { return log.generation() == indexedGeneration && log.text().size() >= end; }

// The state is committed a line at a time, so that a failed mark leaves the
// index at the end of the line before it.
LogLineIndex::Change LogLineIndex::update()
{
    Change change = Change::Extended;
    if (!current()) {
        reset();
        change = Change::Rebuilt;
    } else if (log.text().size() == end) {
        return Change::None;
    }
    const char* data = log.text().data();
    const std::size_t size = log.text().size();
    for (;;) {
        const char* newline = findNewline(data + end, size - end);
        const std::size_t lineEnd = newline ? static_cast<std::size_t>(newline - data) : size;
        endUtf16 += utf16Length(std::string_view(data + end, lineEnd - end));
        end = lineEnd;
        if (!newline)
            break;
        if (lines % linesPerMark == 0)
            marks.push_back({end + 1, endUtf16 + 1});
        ++lines;
        ++end;
        ++endUtf16;
    }
    return change;
}

std::size_t LogLineIndex::byteStart(std::size_t i) const
{
    const char* data = log.text().data();
    std::size_t pos = marks[i / linesPerMark].byte;
    for (std::size_t n = i % linesPerMark; n > 0; --n)
        pos = static_cast<std::size_t>(findNewline(data + pos, end - pos) - data) + 1;
    return pos;
}

std::string_view LogLineIndex::line(std::size_t i) const
{
    const char* data = log.text().data();
    const std::size_t start = byteStart(i);
    const char* newline = findNewline(data + start, end - start);
    const std::size_t stop = newline ? static_cast<std::size_t>(newline - data) : end;
    return std::string_view(data + start, stop - start);
}

std::size_t LogLineIndex::utf16Start(std::size_t i) const
{
    const char* data = log.text().data();
    const Mark& mark = marks[i / linesPerMark];
    std::size_t pos = mark.byte;
    std::size_t offset = mark.utf16;
    for (std::size_t n = i % linesPerMark; n > 0; --n) {
        const auto stop = static_cast<std::size_t>(findNewline(data + pos, end - pos) - data);
        offset += utf16Length(std::string_view(data + pos, stop - pos)) + 1;
        pos = stop + 1;
    }
    return offset;
}

std::size_t LogLineIndex::lineAtUtf16(std::size_t offset) const
{
    // Finds the first mark past the offset; the one before it is where the walk begins.
    const auto after = std::upper_bound(marks.begin(), marks.end(), offset,
                                        [](std::size_t value, const Mark& mark) { return value < mark.utf16; });
    const auto m = static_cast<std::size_t>(after - marks.begin()) - 1;
    const char* data = log.text().data();
    std::size_t i = m * linesPerMark;
    std::size_t pos = marks[m].byte;
    std::size_t start = marks[m].utf16;
    for (;;) {
        const char* newline = findNewline(data + pos, end - pos);
        const std::size_t stop = newline ? static_cast<std::size_t>(newline - data) : end;
        const std::size_t length = utf16Length(std::string_view(data + pos, stop - pos));
        if (!newline || offset <= start + length)
            return i;
        start += length + 1;
        pos = stop + 1;
        ++i;
    }
}

// ASCII eight bytes at a time; a character of four bytes is a surrogate
// pair. From a byte that starts no well-formed character on, Qt's own
// decoder counts (it puts a replacement character for each bad sequence).
std::size_t LogLineIndex::utf16Length(std::string_view utf8)
{
    std::size_t units = 0;
    std::size_t i = 0;
    const std::size_t n = utf8.size();
    while (i < n) {
        if (n - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, utf8.data() + i, 8);
            // Bytes outside ASCII have their top bit set in UTF-8, so zero here means eight
            // characters of one unit each.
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
