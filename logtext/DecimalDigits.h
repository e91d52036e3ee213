#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ReducedDecimal.h"

namespace mirror {

// The decimal digits of integers, written at a pointer that has room for
// them; each returns the end of what it wrote. Inline, so that the log's
// short paths call no function for them.
namespace decimalDigits {

// "00" "01" ... "99".
inline constexpr auto pairs = [] {
    std::array<char, 200> table{};
    for (int i = 0; i < 100; ++i) {
        table[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        table[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return table;
}();

// Two digits, 0 to 99: 7 -> "07".
inline char* writePair(char* at, std::uint64_t value)
{
    std::memcpy(at, &pairs[static_cast<std::size_t>(2 * value)], 2);
    return at + 2;
}

// The last `width` digits of value, with leading zeros, ending at end.
inline void writeBefore(char* end, std::uint64_t value, int width)
{
    for (; width >= 2; width -= 2) {
        end -= 2;
        writePair(end, value % 100);
        value /= 100;
    }
    if (width == 1) {
        end[-1] = static_cast<char>('0' + value % 10);
    }
}

// At most 20 digits. The log's are mostly below 1000, written without a
// count or a loop. Otherwise their count from the bit length b: t = floor(b
// 1233 / 4096) is floor(log10 v) or one more (1233 / 4096 lies just below
// log10 2), which v < 10^t tells. v | 1 has as many digits and is never zero.
inline char* writeUnsigned(char* at, std::uint64_t value)
{
    if (value < 10) {
        *at = static_cast<char>('0' + value);
        return at + 1;
    }
    if (value < 100) {
        return writePair(at, value);
    }
    if (value < 1000) {
        *at = static_cast<char>('0' + value / 100);
        return writePair(at + 1, value % 100);
    }
    const std::uint64_t odd = value | 1;
    const int t = (static_cast<int>(std::bit_width(odd)) * 1233) >> 12;
    const int length = t + 1 - (odd < powerOfTen(t) ? 1 : 0);
    writeBefore(at + length, value, length);
    return at + length;
}

// Exactly `width` digits, with leading zeros: 7, 3 -> "007".
inline char* writePadded(char* at, std::uint64_t value, int width)
{
    writeBefore(at + width, value, width);
    return at + width;
}

// 0 -> "0", -7 -> "-7", -2147483648 -> "-2147483648", 8589934588 -> "8589934588".
inline char* writeInteger(char* at, std::int64_t value)
{
    // Negating in unsigned arithmetic keeps the most negative value well defined.
    auto magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        *at++ = '-';
        magnitude = 0u - magnitude;
    }
    return writeUnsigned(at, magnitude);
}

}  // namespace decimalDigits

}  // namespace mirror
