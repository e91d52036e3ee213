#include "TextLog.h"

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
