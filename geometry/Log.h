#pragma once

#include <string_view>

namespace mirror {

// The calculation log: a list of text lines that is only ever emptied or
// extended at its end. Lines are UTF-8.
class Log {
public:
    virtual ~Log() = default;

    virtual void clear() = 0;
    virtual void append(std::string_view line) = 0;
};

}  // namespace mirror
