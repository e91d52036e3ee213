#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mirror {

// A value for fixed notation: finite ones as a magnitude and a sign.
struct FixedValue {
    enum class Class : std::uint8_t { Finite, Infinite, NaN };
    Class kind;
    bool negative;
    std::uint64_t significand;  // |value| = significand * 2^exponent
    int exponent;
};

// The general path of the log's fixed notation, for 0 to 18 decimals: the
// value is first reduced to 18 significant decimal digits (nearest, ties to
// even), then that digit string is rounded at the last shown decimal half
// away from zero:
//   0.125   2 decimals -> "0.13"
//   482.625 2 decimals -> "482.63"
//   -0.001  2 decimals -> "0.00"      (no minus sign on a value shown as zero)
// From 1e18 on (after the reduction) the scientific form is used:
//   -204 * 2^58 2 decimals -> "-5.87989967349491958E19"
class FixedNotation {
public:
    // What a number can take: "-", 19 digits, a 4-byte separator and 18
    // decimals; the scientific form and "-INF" are shorter.
    static constexpr std::size_t maxLength = 48;
    static constexpr int maxDecimals = 18;

    // separator: at most 4 bytes, one UTF-8 encoded character.
    explicit FixedNotation(std::string_view separator = ".");

    // Each writes at `at` (room for maxLength bytes) and returns the end of
    // what it wrote.
    char* write(char* at, const FixedValue& value, int decimals) const;
    char* writeZero(char* at, int decimals) const;
    char* writeSeparator(char* at) const
    {
        std::memcpy(at, separatorBytes, sizeof separatorBytes);
        return at + separatorLength;
    }

    // The rounding of a finite value at the last of 0 to 2 decimals straight
    // from its binary form, where the 18-digit form cannot change it: false
    // where it can (or the value is out of its range), and the caller takes
    // write().
    static bool roundDirectly(const FixedValue& value, int decimals, std::uint64_t& integerPart,
                              std::uint64_t& fraction);

private:
    // integerPart, the separator and `decimals` digits of fraction; a value
    // shown as zero has no sign.
    char* writeRounded(char* at, std::uint64_t integerPart, std::uint64_t fraction, int decimals, bool negative) const;

    // The separator's bytes, copied four at a time.
    char separatorBytes[4] = {'.', 0, 0, 0};
    std::uint8_t separatorLength = 1;
};

}  // namespace mirror
