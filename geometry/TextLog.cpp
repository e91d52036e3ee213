#include "TextLog.h"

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
    if (lines > 0)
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
