#include "FastReduction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "ExactReduction.h"
#include "ExtendedDecomposition.h"

namespace mirror {
namespace {

// Expected digits from the exact binary value with Python's fractions: an
// 18-digit round-half-even of significand * 2^exponent.
TEST(FastReduction, TableOfValuesInRange)
{
    const struct {
        std::uint64_t significand;
        int exponent;
        ReducedDecimal expected;
    } cases[] = {
        {0x8000000000000000, -66, {125000000000000000, -18}},  // 0.125
        {0x7fffffffffffffff, -66, {125000000000000000, -18}},  // 0.125 - 2^-66
        {0x7fffffffffffffc0, -66, {124999999999999999, -18}},  // 0.125 - 2^-60
        {0xaaaaaaaaaaaaaaab, -65, {333333333333333333, -18}},  // nearest 1/3
        {1, 0, {100000000000000000, -17}},  // unnormalised significands
        {1, 58, {288230376151711744, 0}},
        {204, 58, {587989967349491958, 2}},  // 58798996734949195776
        {0xffffffffffffffff, -1, {922337203685477581, 1}},  // 2^63 - 1/2

        // Exact ties in the 19th digit go to the even neighbour.
        {2 * 100000000000000000ull + 1, -1, {100000000000000000, 0}},
        {2 * 100000000000000001ull + 1, -1, {100000000000000002, 0}},
        {2 * 999999999999999998ull + 1, -1, {999999999999999998, 0}},
        {2 * 999999999999999999ull + 1, -1, {100000000000000000, 1}},  // carried to 10^18
        {9999999999999999985ull, 0, {999999999999999998, 1}},
        {9999999999999999995ull, 0, {100000000000000000, 2}},

        // The 10^18 border and powers of ten (nearest extended values).
        {999999999999999999, 0, {999999999999999999, 0}},
        {0xde0b6b3a763fffff, -4, {100000000000000000, 1}},  // 10^18 - 1/16
        {1000000000000000000, 0, {100000000000000000, 1}},
        {7450580596923828125, 27, {100000000000000000, 10}},  // 5^27 * 2^27 = 10^27
        {0xa7c5ac471b478423, -80, {100000000000000000, -22}},  // 1e-5
        {0x96769950b50d88f4, 63, {100000000000000000, 21}},  // 1e38

        {1, 126, {850705917302346159, 20}},  // 2^126

        // The ends of the range: 2^-33 and 2^127 - 2^63.
        {0x8000000000000000, -96, {116415321826934814, -27}},
        {0xffffffffffffffff, 63, {170141183460469232, 21}},
    };
    for (const auto& c : cases) {
        const ReducedDecimal reduced = reduceFast(c.significand, c.exponent);
        EXPECT_EQ(reduced.digits, c.expected.digits) << c.significand << " * 2^" << c.exponent;
        EXPECT_EQ(reduced.exponent, c.expected.exponent) << c.significand << " * 2^" << c.exponent;
    }
}

TEST(FastReduction, GivesNoDigitsOutOfRange)
{
    const struct {
        std::uint64_t significand;
        int exponent;
    } cases[] = {
        {1, 127},  // 2^127
        {0x8000000000000000, 64},  // 2^127, normalised
        {0x924d692ca61be758, 269},  // 1e100
        {0xffffffffffffffff, 16320},  // the largest extended value
        {0xdbe6fecebdedd5bf, -98},  // 5e-11
        {0xbce5086492111aeb, -130},  // 1e-20
        {0x8000000000000000, -16445},  // the smallest normal
        {1, -16445},  // the smallest subnormal
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reduceFast(c.significand, c.exponent), (ReducedDecimal{0, 0}))
            << c.significand << " * 2^" << c.exponent;
    }
}

// Independent of the decomposition: a finite nonzero long double as a
// 64-bit significand and a binary exponent.
void split(long double value, std::uint64_t& significand, int& exponent)
{
    int frexpExponent;
    const long double fraction = std::frexp(std::fabs(value), &frexpExponent);
    significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    exponent = frexpExponent - 64;
}

TEST(FastReduction, AgreesWithTheDecimalExpansion)
{
    std::mt19937_64 random(20240611);
    int fastCount = 0;
    const auto check = [&](std::uint64_t significand, int exponent) {
        const ReducedDecimal fast = reduceFast(significand, exponent);
        if (fast.digits == 0) {
            // Every normalised value from 2^-33 up to 2^127 is in range.
            EXPECT_FALSE(significand >> 63 != 0 && exponent >= -96 && exponent <= 63)
                << significand << " * 2^" << exponent;
            return;
        }
        ++fastCount;
        const ReducedDecimal exact = reduceByDecimalExpansion(significand, exponent);
        ASSERT_EQ(fast.digits, exact.digits) << significand << " * 2^" << exponent;
        ASSERT_EQ(fast.exponent, exact.exponent) << significand << " * 2^" << exponent;
    };

    for (int exponent = -140; exponent <= 70; ++exponent) {
        for (int i = 0; i < 200; ++i) {
            const std::uint64_t bits = random();
            check(bits | (1ull << 63), exponent);
            check((bits >> (i % 64)) | 1, exponent);  // unnormalised significands
        }
    }

    // Around powers of ten, where the first decimal exponent guess is off.
    for (int power = -12; power <= 38; ++power) {
        long double value = std::pow(10.0L, static_cast<long double>(power));
        for (int step = 0; step < 3; ++step) {
            value = std::nextafter(value, 0.0L);
        }
        for (int step = 0; step < 7; ++step) {
            std::uint64_t significand;
            int exponent;
            split(value, significand, exponent);
            check(significand, exponent);
            value = std::nextafter(value, std::numeric_limits<long double>::infinity());
        }
    }

    // Exact ties in the 19th digit, below and above 2^63.
    std::uniform_int_distribution<std::uint64_t> small(100000000000000000ull, 576460752303423487ull);
    std::uniform_int_distribution<std::uint64_t> large(922337203685477581ull, 999999999999999999ull);
    for (int i = 0; i < 2000; ++i) {
        check(2 * small(random) + 1, -1);
        check(10 * large(random) + 5, 0);
    }

    EXPECT_GT(fastCount, 32000);  // at least the normalised values in range
}

}  // namespace
}  // namespace mirror
