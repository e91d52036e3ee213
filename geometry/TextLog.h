#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "Log.h"

namespace mirror {

// A Log kept in memory as one text: lines joined by '\n', no trailing
// newline. The text can be handed to a text widget in one step.
class TextLog final : public Log {
public:
    // The text in one piece with its line count, in the log's own storage;
    // only a TextLog reads it.
    class Text {
        friend class TextLog;
        std::unique_ptr<char[]> storage;
        std::size_t capacity = 0;
        std::size_t size = 0;
        std::size_t lines = 0;
    };

    void clear() override;
    void append(std::string_view line) override;
    void reserve(std::size_t bytes) override
    {
        if (bytes > contents.capacity - contents.size)
            growBy(bytes);
    }
    // The line goes straight into the text's storage, after its '\n'.
    char* beginLine(std::size_t maxBytes) override;
    void endLine(const char* end) override
    {
        contents.size = static_cast<std::size_t>(end - contents.storage.get());
        ++contents.lines;
    }

    // Asked before the text takes new storage, with its size in bytes; it may
    // throw std::bad_alloc to refuse it, which then fails the append or
    // reserve that needed it. (The window keeps memory free for its toolkit
    // this way.)
    void setGrowthCheck(std::function<void(std::size_t bytes)> check) { growthCheck = std::move(check); }

    // For a caller that sets the text aside while the log shows another and
    // later gives it back: the storage moves, nothing is copied. Both count
    // as a clear; restoreText(t) gives the log that clear() and appending
    // t's lines would.
    Text takeText();
    void restoreText(Text text);

    // Never a null pointer, not even before the first line: callers pass it
    // on to memchr and the like.
    std::string_view text() const
    {
        return contents.storage ? std::string_view(contents.storage.get(), contents.size) : std::string_view("");
    }
    // Counts the clears: while it stays the same, the text only grows at its
    // end, so a view that holds the first n bytes needs only the rest.
    std::uint64_t generation() const { return clears; }
    std::size_t lineCount() const { return contents.lines; }
    // The bytes of text the storage has room for.
    std::size_t capacity() const { return contents.capacity; }
    // Line i (0-based), for tests and tools.
    std::string_view line(std::size_t i) const;

private:
    void growBy(std::size_t bytes);
    void grow(std::size_t capacity);

    std::function<void(std::size_t)> growthCheck;
    Text contents;
    std::uint64_t clears = 0;
};

}  // namespace mirror
