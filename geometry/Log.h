#pragma once

#include <cstddef>
#include <string>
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

    // A line written in place: beginLine gives room for up to maxBytes of it,
    // and endLine(end) appends the bytes from there to end. Until then the
    // log is as it was; a beginLine that finds no memory throws
    // std::bad_alloc. A log that keeps its lines elsewhere takes them through
    // append.
    virtual char* beginLine(std::size_t maxBytes)
    {
        if (scratch.size() < maxBytes)
            scratch.resize(maxBytes);
        return scratch.data();
    }
    virtual void endLine(const char* end) { append({scratch.data(), static_cast<std::size_t>(end - scratch.data())}); }

private:
    std::string scratch;
};

}  // namespace mirror
