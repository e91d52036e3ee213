#include "LogLineIndex.h"

#include <cstring>

#include "TextLog.h"

namespace mirror {

namespace {

const char* findNewline(const char* from, std::size_t length)
{
    return static_cast<const char*>(std::memchr(from, '\n', length));
}

}  // namespace

LogLineIndex::LogLineIndex(const TextLog& textLog, Observer* lineObserver)
    : log(textLog), observer(lineObserver), indexedGeneration(textLog.generation())
{
    marks.push_back(0);
}

void LogLineIndex::reset()
{
    marks.resize(1);
    lines = 1;
    end = 0;
    indexedGeneration = log.generation();
    rescanNext = false;
    if (observer != nullptr) {
        observer->restart();
    }
}

bool LogLineIndex::current() const { return log.generation() == indexedGeneration && log.text().size() >= end; }

// A line's bytes and its '\n' are committed each after the observer took
// them, the '\n' once its mark has room too, so that a failure leaves the
// index and the observer at the same place: at the end of a line or past
// its '\n'.
LogLineIndex::Change LogLineIndex::update()
{
    Change change = Change::Extended;
    if (rescanNext || !current()) {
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
        if (observer != nullptr && lineEnd > end) {
            observer->scanned(lines - 1, std::string_view(data + end, lineEnd - end));
        }
        end = lineEnd;
        if (!newline) {
            break;
        }
        const bool marked = lines % linesPerMark == 0;
        if (marked && marks.size() == marks.capacity()) {
            marks.reserve(2 * marks.size());
        }
        if (observer != nullptr) {
            observer->ended(lines - 1);
        }
        ++end;
        if (marked) {
            marks.push_back(end);
        }
        ++lines;
    }
    return change;
}

std::size_t LogLineIndex::lineStart(std::size_t i) const
{
    const char* data = log.text().data();
    std::size_t pos = marks[i / linesPerMark];
    for (std::size_t n = i % linesPerMark; n > 0; --n) {
        pos = static_cast<std::size_t>(findNewline(data + pos, end - pos) - data) + 1;
    }
    return pos;
}

std::string_view LogLineIndex::line(std::size_t i) const
{
    const char* data = log.text().data();
    const std::size_t start = lineStart(i);
    const char* newline = findNewline(data + start, end - start);
    const std::size_t stop = newline ? static_cast<std::size_t>(newline - data) : end;
    return std::string_view(data + start, stop - start);
}

std::string_view LogLineIndex::next(std::string_view previous) const
{
    const char* data = log.text().data();
    const auto start = static_cast<std::size_t>(previous.data() + previous.size() + 1 - data);
    const char* newline = findNewline(data + start, end - start);
    const std::size_t stop = newline ? static_cast<std::size_t>(newline - data) : end;
    return std::string_view(data + start, stop - start);
}

}  // namespace mirror
