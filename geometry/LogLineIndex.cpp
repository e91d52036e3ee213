/*
 * Turns line numbers into views of the log's text by pairing stored offsets with newline searches.
 * The update template fills marks, lines and end, and the lookups read them unchecked. The views
 * point into the log's own buffer.
 */
#include "LogLineIndex.h"

#include <cstring>

namespace mirror {

namespace {

const char* findNewline(const char* from, std::size_t length)
{
    return static_cast<const char*>(std::memchr(from, '\n', length));
}

// An observer that keeps nothing.
struct NoObserver {
    void restart() { }
    void scanned(std::size_t, std::string_view) { }
    void ended(std::size_t) { }
};

}  // namespace

LogLineIndex::LogLineIndex(const TextLog& textLog) : log(textLog), indexedGeneration(textLog.generation())
{
    marks.push_back(0);
}

void LogLineIndex::reset()
{
    // Keeps marks[0], the 0 pushed by the constructor, and the capacity, so starting over
    // allocates nothing.
    marks.resize(1);
    lines = 1;
    end = 0;
    indexedGeneration = log.generation();
    rescanNext = false;
}

// Twice the room, so that push_back after it cannot fail.
void LogLineIndex::makeRoomForMark()
{
    if (marks.size() == marks.capacity()) {
        marks.reserve(2 * marks.size());
    }
}

LogLineIndex::Change LogLineIndex::update()
{
    NoObserver none;
    return update(none);
}

std::size_t LogLineIndex::lineStart(std::size_t i) const
{
    const char* data = log.text().data();
    std::size_t pos = marks[i / linesPerMark];
    for (std::size_t n = i % linesPerMark; n > 0; --n) {
        // Needs no null check while i is below lineCount().
        pos = static_cast<std::size_t>(findNewline(data + pos, end - pos) - data) + 1;
    }
    return pos;
}

std::string_view LogLineIndex::line(std::size_t i) const
{
    const char* data = log.text().data();
    const std::size_t start = lineStart(i);
    const char* newline = findNewline(data + start, end - start);
    // The last line has no newline and stops at end, even if the log has grown since.
    const std::size_t stop = newline ? static_cast<std::size_t>(newline - data) : end;
    return std::string_view(data + start, stop - start);
}

std::string_view LogLineIndex::next(std::string_view previous) const
{
    const char* data = log.text().data();
    // Past the last line, start would exceed end and end - start would wrap around.
    const auto start = static_cast<std::size_t>(previous.data() + previous.size() + 1 - data);
    const char* newline = findNewline(data + start, end - start);
    const std::size_t stop = newline ? static_cast<std::size_t>(newline - data) : end;
    return std::string_view(data + start, stop - start);
}

}  // namespace mirror
