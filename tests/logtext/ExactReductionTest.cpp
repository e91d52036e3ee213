#include "ExactReduction.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "ExtendedDecomposition.h"

namespace mirror {
namespace {

using Reduction = ReducedDecimal (*)(std::uint64_t, int);

const struct {
    const char* name;
    Reduction reduce;
} reductions[] = {
    {"decimal expansion", reduceByDecimalExpansion},
#if TOVANEL_REDUCE_BY_TO_CHARS
    {"to_chars", reduceByToChars},
#endif
};

// Expected digits from the exact binary value with Python's fractions: an
// 18-digit round-half-even of significand * 2^exponent.
TEST(ExactReduction, TableOfValuesOfEveryRange)
{
    const struct {
        std::uint64_t significand;
        int exponent;
        ReducedDecimal expected;
    } cases[] = {
        {1, 0, {100000000000000000, -17}},
        {0x8000000000000000, -66, {125000000000000000, -18}},  // 0.125
        {0x7fffffffffffffff, -66, {125000000000000000, -18}},  // 0.125 - 2^-66
        {0x7fffffffffffffc0, -66, {124999999999999999, -18}},  // 0.125 - 2^-60
        {1, 58, {288230376151711744, 0}},
        {204, 58, {587989967349491958, 2}},  // 58798996734949195776
        {0xffffffffffffffff, -1, {922337203685477581, 1}},  // 2^63 - 1/2

        // Ties in the 19th digit go to the even neighbour, up to 10^18.
        {2 * 999999999999999998ull + 1, -1, {999999999999999998, 0}},
        {2 * 999999999999999999ull + 1, -1, {100000000000000000, 1}},
        {9999999999999999985ull, 0, {999999999999999998, 1}},
        {9999999999999999995ull, 0, {100000000000000000, 2}},

        // The 10^18 border.
        {999999999999999999, 0, {999999999999999999, 0}},
        {0xde0b6b3a763fffff, -4, {100000000000000000, 1}},  // 10^18 - 1/16
        {1000000000000000000, 0, {100000000000000000, 1}},

        // Nearest extended values to powers of ten, in and beyond the
        // 128-bit range.
        {0xbce5086492111aeb, -130, {100000000000000000, -37}},  // 1e-20
        {0xdbe6fecebdedd5bf, -97, {100000000000000000, -27}},  // 1e-10
        {0x96769950b50d88f4, 63, {100000000000000000, 21}},  // 1e38
        {0x924d692ca61be758, 269, {100000000000000000, 83}},  // 1e100
        {0xd1ba8323fe558c61, 13224, {100000000000000000, 3983}},  // 1e4000
        {0x9c3d73864f3805c0, -13351, {100000000000000000, -4017}},  // 1e-4000

        // Small values: where the log's shown digits end, 5e-19 either
        // side, and the subnormal range.
        {1, -67, {677626357803440271, -38}},
        {0x9392ee8e921d5cff, -124, {500000000000000000, -36}},
        {0x9392ee8e921d5cfa, -124, {499999999999999999, -36}},
        {0x8000000000000000, -16445, {336210314311209351, -4949}},  // the smallest normal
        {0x7fffffffffffffff, -16445, {336210314311209351, -4949}},  // the largest subnormal
        {0x0000200000000000, -16445, {128254056667789212, -4954}},  // 2^-16400
        {1, -16445, {364519953188247460, -4968}},  // the smallest subnormal

        // The largest values.
        {1, 127, {170141183460469232, 21}},
        {0xfffffffffffffffe, 16320, {118973149535723176, 4915}},
        {0xffffffffffffffff, 16320, {118973149535723177, 4915}},
    };
    for (const auto& reduction : reductions) {
        for (const auto& c : cases) {
            const ReducedDecimal reduced = reduction.reduce(c.significand, c.exponent);
            EXPECT_EQ(reduced.digits, c.expected.digits)
                << reduction.name << ": " << c.significand << " * 2^" << c.exponent;
            EXPECT_EQ(reduced.exponent, c.expected.exponent)
                << reduction.name << ": " << c.significand << " * 2^" << c.exponent;
        }
    }
}

// D + 1/2 and 10 D + 5 are exact ties in the 19th digit: they reduce to
// the even one of D and D + 1 (10^18 carries to 10^17 * 10^1).
TEST(ExactReduction, RandomTiesGoToEven)
{
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<std::uint64_t> small(100000000000000000ull, 576460752303423487ull);
    std::uniform_int_distribution<std::uint64_t> large(922337203685477581ull, 999999999999999999ull);
    for (const auto& reduction : reductions) {
        for (int i = 0; i < 2000; ++i) {
            const std::uint64_t d = small(random);
            const ReducedDecimal half = reduction.reduce(2 * d + 1, -1);
            ASSERT_EQ(half.digits, d + (d & 1)) << reduction.name << ": " << d << ".5";
            ASSERT_EQ(half.exponent, 0) << reduction.name << ": " << d << ".5";

            const std::uint64_t e = large(random);
            const std::uint64_t even = e + (e & 1);
            const bool carried = even == 1000000000000000000ull;
            const ReducedDecimal five = reduction.reduce(10 * e + 5, 0);
            ASSERT_EQ(five.digits, carried ? 100000000000000000ull : even) << reduction.name << ": " << e << "5";
            ASSERT_EQ(five.exponent, carried ? 2 : 1) << reduction.name << ": " << e << "5";
        }
    }
}

#if TOVANEL_REDUCE_BY_TO_CHARS

long double fromFields(std::uint64_t significand, int biased, bool negative = false)
{
    const auto signAndExponent = static_cast<std::uint16_t>(biased | (negative ? 0x8000 : 0));
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &significand, sizeof significand);
    std::memcpy(bytes + 8, &signAndExponent, sizeof signAndExponent);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The values of each class where a conversion may slip: random bit
// patterns of the whole range, subnormals, the neighbours of powers of ten
// and of two, exact ties at several scales, widened doubles, the 10^18
// border and both ends of the range.
std::vector<long double> sideBySideValues()
{
    using Limits = std::numeric_limits<long double>;
    constexpr long double inf = Limits::infinity();
    std::mt19937_64 random(31337);
    std::vector<long double> values;
    const auto withNeighbours = [&](long double value, int count) {
        long double below = value;
        long double above = value;
        values.push_back(value);
        for (int i = 0; i < count; ++i) {
            below = std::nextafter(below, 0.0L);
            above = std::nextafter(above, inf);
            values.push_back(below);
            values.push_back(above);
        }
    };
    for (int i = 0; i < 400; ++i) {
        values.push_back(fromFields(random() | (1ull << 63), 1 + static_cast<int>(random() % 32766)));
    }
    for (int i = 0; i < 40; ++i) {
        values.push_back(fromFields(random() >> (1 + random() % 63), 0));
    }
    for (int power = -40; power <= 40; ++power) {
        withNeighbours(std::pow(10.0L, static_cast<long double>(power)), 3);
    }
    for (int power = -4950; power <= 4932; power += 131) {
        withNeighbours(std::pow(10.0L, static_cast<long double>(power)), 1);
    }
    for (int power = -16445; power <= 16383; power += 499) {
        withNeighbours(std::ldexp(1.0L, power), 1);
    }
    std::uniform_int_distribution<std::uint64_t> tie(100000000000000000ull, 576460752303423487ull);
    for (int i = 0; i < 400; ++i) {
        values.push_back(
            std::ldexp(static_cast<long double>(2 * tie(random) + 1), -1 - static_cast<int>(random() % 60)));
    }
    for (int i = 0; i < 2000; ++i) {
        const std::uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d) && d != 0) {
            values.push_back(d);
        }
    }
    withNeighbours(1e18L, 40);
    withNeighbours(Limits::max(), 20);
    withNeighbours(Limits::min(), 8);
    withNeighbours(Limits::denorm_min(), 8);
    // Beyond both ends: 0 and the infinities.
    std::erase_if(values, [](long double value) { return value == 0 || std::isinf(value); });
    return values;
}

// reduceByToChars is the platform's exact reduction here: it must give the
// digits that the expansion of every decimal digit gives.
TEST(ExactReduction, ToCharsAgreesWithTheDecimalExpansion)
{
    // The cases are written as long double values in the x87 format.
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "long double is not the x87 extended format here";
    const std::vector<long double> values = sideBySideValues();
    for (const long double value : values) {
        const BinaryValue binary = binaryValueOf(value);
        const ReducedDecimal expanded = reduceByDecimalExpansion(binary.significand, binary.exponent);
        const ReducedDecimal printed = reduceByToChars(binary.significand, binary.exponent);
        ASSERT_EQ(printed.digits, expanded.digits) << binary.significand << " * 2^" << binary.exponent;
        ASSERT_EQ(printed.exponent, expanded.exponent) << binary.significand << " * 2^" << binary.exponent;
    }
}

// Restores the rounding mode when the test ends.
class RoundingGuard {
public:
    RoundingGuard() : saved(std::fegetround()) { }
    ~RoundingGuard() { std::fesetround(saved); }
    RoundingGuard(const RoundingGuard&) = delete;
    RoundingGuard& operator=(const RoundingGuard&) = delete;

private:
    int saved;
};

// The log rounds to nearest whatever the floating-point rounding mode is.
TEST(ExactReduction, ToCharsIgnoresTheRoundingMode)
{
    // The cases are written as long double values in the x87 format.
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "long double is not the x87 extended format here";
    const RoundingGuard guard;
    const long double values[] = {0.1L, 2.0L / 3.0L, 1e-20L, 1e100L, std::numeric_limits<long double>::max()};
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (const long double value : values) {
            const BinaryValue binary = binaryValueOf(value);
            EXPECT_EQ(reduceByToChars(binary.significand, binary.exponent),
                      reduceByDecimalExpansion(binary.significand, binary.exponent))
                << "mode " << mode << ", " << static_cast<double>(value);
        }
    }
}

#endif

}  // namespace
}  // namespace mirror
