#include "TextLog.h"

#include <algorithm>
#include <new>
#include <utility>

namespace mirror {

void TextLog::clear()
{
    contents.clear();
    lines = 0;
    ++clears;
}

void TextLog::append(std::string_view line)
{
    const std::size_t separator = lines > 0 ? 1 : 0;
    reserve(separator + line.size());
    if (separator)
        contents.push_back('\n');
    contents.append(line);
    ++lines;
}

TextLog::Text TextLog::takeText()
{
    Text text{std::exchange(contents, std::string()), std::exchange(lines, 0)};
    ++clears;
    return text;
}

void TextLog::restoreText(Text text)
{
    contents = std::move(text.bytes);
    lines = text.lines;
    ++clears;
}

// The text grows by doubling, so that a long log costs linear time; when
// the doubled size finds no memory, by exactly what is asked.
void TextLog::reserve(std::size_t bytes)
{
    const std::size_t needed = contents.size() + bytes;
    if (needed <= contents.capacity())
        return;
    try {
        grow(std::max(needed, 2 * contents.capacity()));
    } catch (const std::bad_alloc&) {
        grow(needed);
    }
}

// A string's own reserve would double again: the exact room is a new
// string's.
void TextLog::grow(std::size_t capacity)
{
    if (growthCheck)
        growthCheck(capacity);
    std::string larger;
    larger.reserve(capacity);
    larger = contents;
    contents.swap(larger);
}

std::string_view TextLog::line(std::size_t i) const
{
    std::size_t start = 0;
    for (std::size_t n = 0; n < i; ++n) {
        start = contents.find('\n', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    const std::size_t end = contents.find('\n', start);
    return std::string_view(contents).substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace mirror
