#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// What the fuzz targets share: the report of a broken promise, formatting,
// 32-bit wrapping sums and the reader of the input bytes.
namespace fuzzing {

[[noreturn]] __attribute__((format(printf, 1, 2))) inline void fail(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::fputs("session check failed: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

__attribute__((format(printf, 1, 2))) inline std::string format(const char* fmt, ...)
{
    char buffer[256];
    std::va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

// x + y as the 32-bit two's complement arithmetic of the drawing code wraps it.
inline std::int32_t wrappedSum(std::int64_t x, std::int64_t y)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(x + y)));
}

// Reads the input from the front; past its end every read gives 0.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) { }

    bool empty() const { return pos >= size; }

    std::uint8_t u8() { return pos < size ? data[pos++] : 0; }

    std::uint16_t u16()
    {
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | (u8() << 8));
    }

    std::uint32_t u32()
    {
        const std::uint32_t low = u16();
        return low | (std::uint32_t{u16()} << 16);
    }

    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

    // Up to maxLength bytes, the length first.
    std::string text(std::size_t maxLength)
    {
        const std::size_t length = u8() % (maxLength + 1);
        std::string s;
        for (std::size_t i = 0; i < length && !empty(); ++i)
            s += static_cast<char>(u8());
        return s;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

}  // namespace fuzzing
