#include "TextLog.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace mirror {

void TextLog::clear()
{
    contents.size = 0;
    contents.lines = 0;
    ++clears;
}

void TextLog::append(std::string_view line)
{
    char* const at = beginLine(line.size());
    // A first line that is empty leaves the log without storage: no copy.
    if (!line.empty())
        std::memcpy(at, line.data(), line.size());
    endLine(at + line.size());
}

// The separator is written with the room; it is part of the text only once
// the line ends.
char* TextLog::beginLine(std::size_t maxBytes)
{
    const std::size_t separator = contents.lines > 0 ? 1 : 0;
    reserve(separator + maxBytes);
    char* const at = contents.storage.get() + contents.size;
    if (separator)
        *at = '\n';
    return at + separator;
}

TextLog::Text TextLog::takeText()
{
    ++clears;
    return std::exchange(contents, Text());
}

void TextLog::restoreText(Text text)
{
    contents = std::move(text);
    ++clears;
}

// The text grows by doubling, so that a long log costs linear time. When the
// doubled size finds no memory, the step is halved until one fits, and only
// then is the exact size tried: near the limit each copy still adds a share
// of what the log holds, so n lines cost O(log n) copies, not one a line.
void TextLog::growBy(std::size_t bytes)
{
    if (bytes > std::numeric_limits<std::size_t>::max() / 2 - contents.size)
        throw std::bad_alloc();
    const std::size_t needed = contents.size + bytes;
    for (std::size_t step = contents.capacity; contents.capacity + step > needed; step /= 2) {
        try {
            grow(contents.capacity + step);
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    grow(needed);
}

// The new storage is left uninitialised: only the text is ever read, and
// pages not yet written take no memory.
void TextLog::grow(std::size_t capacity)
{
    if (growthCheck)
        growthCheck(capacity);
    std::unique_ptr<char[]> larger(new char[capacity]);
    if (contents.size > 0)
        std::memcpy(larger.get(), contents.storage.get(), contents.size);
    contents.storage = std::move(larger);
    contents.capacity = capacity;
}

std::string_view TextLog::line(std::size_t i) const
{
    const std::string_view all = text();
    std::size_t start = 0;
    for (std::size_t n = 0; n < i; ++n) {
        start = all.find('\n', start);
        if (start == std::string_view::npos)
            return {};
        ++start;
    }
    const std::size_t end = all.find('\n', start);
    return all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace mirror
