/*
 * Turns a nonzero binary value into 18 decimal digits and a power of ten, or declines with zero
 * digits, on which reduceDecimal takes the exact path. The power tables are built at compile time;
 * reduceFast estimates the scale p, recomputes quotient and dropped part for each corrected p, and
 * rounds only once the quotient has 18 digits.
 */
#include "FastReduction.h"

#include <array>
#include <bit>
#include <cstddef>

namespace mirror {

namespace {

__extension__ typedef unsigned __int128 Wide;

template <std::size_t Count> constexpr std::array<Wide, Count> widePowers(unsigned base)
{
    std::array<Wide, Count> table{};
    Wide value = 1;
    for (auto& entry : table) {
        entry = value;
        // The last step for base 10 passes 2^128 and wraps, which is harmless: that value is never
        // stored.
        value *= base;
    }
    return table;
}

constexpr auto pow10Wide = widePowers<39>(10);  // up to 10^38 < 2^127
constexpr auto pow5Wide = widePowers<28>(5);  // up to 5^27 < 2^64

constexpr int maxPower5 = 27;

}  // namespace

ReducedDecimal reduceFast(std::uint64_t significand, int binaryExponent)
{
    constexpr ReducedDecimal outOfRange{0, 0};
    // A zero significand would give a shift of 64, which is undefined.
    const int shift = std::countl_zero(significand);
    const std::uint64_t m = significand << shift;
    const int e = binaryExponent - shift;
    if (e > 63 || e < -200) {
        return outOfRange;
    }
    // Now value lies in [2^(e+63), 2^(e+64)), so floor(log10 value) is
    // floor((e+63) log10 2) or one more. 78913 / 2^18 gives that floor
    // exactly for |e+63| < 1651; the first p may therefore be one too large.
    int p = reducedDigits - 1 - (((e + 63) * 78913) >> 18);

    for (int attempt = 0; attempt < 3; ++attempt) {
        Wide quotient;
        int versusHalf;  // sign of (dropped fraction - 1/2)
        if (p >= 0) {
            if (p > maxPower5) {
                return outOfRange;
            }
            const int t = -e - p;
            if (t <= 0) {
                // value * 10^p >= m >= 2^63 > 10^18
                --p;
                continue;
            }
            // The product is below 2^128, so its quotient would be 0, and a shift by 128 is
            // undefined.
            if (t >= 128) {
                ++p;
                continue;
            }
            const Wide n = Wide{m} * pow5Wide[static_cast<std::size_t>(p)];
            quotient = n >> t;
            const Wide remainder = n & ((Wide{1} << t) - 1);
            const Wide half = Wide{1} << (t - 1);
            versusHalf = remainder < half ? -1 : remainder == half ? 0 : 1;
        } else {
            const int r = -p;
            if (r > 38) {
                return outOfRange;
            }
            Wide n;
            Wide d = pow10Wide[static_cast<std::size_t>(r)];
            if (e >= 0) {
                n = Wide{m} << e;
            } else {
                // Declines when d << -e would lose high bits.
                if (-e >= 64 || (d >> (128 + e)) != 0) {
                    return outOfRange;
                }
                n = m;
                d <<= -e;
            }
            quotient = n / d;
            const Wide remainder = n % d;
            // Comparing remainder with d - remainder tests for one half without a doubling that
            // might overflow.
            const Wide rest = d - remainder;
            versusHalf = remainder < rest ? -1 : remainder == rest ? 0 : 1;
        }

        if (quotient < powerOfTen(reducedDigits - 1)) {
            ++p;
            continue;
        }
        // For 15 the first p is 17 and gives 15 * 10^17, which is too large; p = 16 then gives
        // 150000000000000000.
        if (quotient >= powerOfTen(reducedDigits)) {
            --p;
            continue;
        }
        auto digits = static_cast<std::uint64_t>(quotient);
        if (versusHalf > 0 || (versusHalf == 0 && (digits & 1) != 0)) {
            ++digits;
        }
        int exponent = -p;
        // Rounding can add a digit: 999999999999999999.5 is a tie with an odd quotient, goes up to
        // 10^18 and becomes 10^17 * 10^1.
        if (digits == powerOfTen(reducedDigits)) {
            digits = powerOfTen(reducedDigits - 1);
            ++exponent;
        }
        return {digits, exponent};
    }
    return outOfRange;
}

}  // namespace mirror
