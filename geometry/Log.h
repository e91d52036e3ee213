#pragma once

#include <cstddef>
#include <string_view>

namespace mirror {

// The calculation log: a list of text lines that is only ever emptied or
// extended at its end. Lines are UTF-8.
//
// An append that finds no memory throws std::bad_alloc and leaves the log as
// it was.
class Log {
public:
    virtual ~Log() = default;

    virtual void clear() = 0;
    virtual void append(std::string_view line) = 0;
    // Room for `bytes` more of text, kept across clear(), so that appends of
    // up to that much need no memory; throws std::bad_alloc when there is
    // none, leaving the log as it was.
    virtual void reserve(std::size_t bytes) = 0;
};

}  // namespace mirror
