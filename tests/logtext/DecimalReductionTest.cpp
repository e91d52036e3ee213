#include "DecimalReduction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "ExactReduction.h"
#include "ExtendedDecomposition.h"

namespace mirror {
namespace {

ReducedDecimal reduce(long double value) { return reduceDecimal(binaryValueOf(value)); }

// Expected digits from the exact binary value with Python's fractions: an
// 18-digit round-half-even. Both sides of each end of the 128-bit range
// are here, so each path is reached.
TEST(DecimalReduction, TableOfExtendedValues)
{
    // The cases are written as long double values in the x87 format.
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "long double is not the x87 extended format here";
    using Limits = std::numeric_limits<long double>;
    const struct {
        long double value;
        ReducedDecimal expected;
    } cases[] = {
        {0.125L, {125000000000000000, -18}},
        {0x7fffffffffffffc0p-66L, {124999999999999999, -18}},  // 0.125 - 2^-60
        {0.1L, {100000000000000000, -18}},
        {0.1, {100000000000000006, -18}},  // the double 0.1000000000000000055511...
        {486.96, {486959999999999980, -15}},
        {-2147483648.0L, {214748364800000000, -8}},  // the sign is not part of it

        // Ties in the 19th digit go to the even neighbour.
        {100000000000000000.5L, {100000000000000000, 0}},
        {100000000000000001.5L, {100000000000000002, 0}},
        {999999999999999998.5L, {999999999999999998, 0}},

        // The 10^18 border.
        {999999999999999999.0L, {999999999999999999, 0}},
        {999999999999999999.4375L, {999999999999999999, 0}},
        {999999999999999999.5L, {100000000000000000, 1}},
        {0xde0b6b3a763fffffp-4L, {100000000000000000, 1}},  // 10^18 - 1/16
        {1e18L, {100000000000000000, 1}},
        {9999999999999999985.0L, {999999999999999998, 1}},

        // Powers of ten from 1e-4000 to 1e4000.
        {1e-4000L, {100000000000000000, -4017}},
        {1e-20L, {100000000000000000, -37}},
        {1e-5L, {100000000000000000, -22}},
        {1.0L, {100000000000000000, -17}},
        {1e27L, {100000000000000000, 10}},
        {1e38L, {100000000000000000, 21}},
        {1e100L, {100000000000000000, 83}},
        {1e4000L, {100000000000000000, 3983}},

        // The lower end of the 128-bit range: 2^-33 in it, 1e-10 beyond.
        {0x1p-33L, {116415321826934814, -27}},
        {1e-10L, {100000000000000000, -27}},
        {1e-10, {100000000000000004, -27}},  // the double
        // The upper end: 2^127 - 2^63 in it, 2^127 beyond, the same digits.
        {0xffffffffffffffffp63L, {170141183460469232, 21}},
        {0x1p127L, {170141183460469232, 21}},

        // Small values and the subnormals.
        {0x1p-67L, {677626357803440271, -38}},
        {0x9392ee8e921d5cffp-124L, {500000000000000000, -36}},
        {0x9392ee8e921d5cfap-124L, {499999999999999999, -36}},
        {Limits::min(), {336210314311209351, -4949}},
        {0x1p-16400L, {128254056667789212, -4954}},
        {Limits::denorm_min(), {364519953188247460, -4968}},
        {5e-324, {494065645841246544, -341}},  // the smallest double

        // The largest values.
        {1.7976931348623157e308, {179769313486231571, 291}},  // the largest double
        {std::nextafter(Limits::max(), 0.0L), {118973149535723176, 4915}},
        {Limits::max(), {118973149535723177, 4915}},
        {-Limits::max(), {118973149535723177, 4915}},
    };
    for (const auto& c : cases) {
        const ReducedDecimal reduced = reduce(c.value);
        EXPECT_EQ(reduced.digits, c.expected.digits) << static_cast<double>(c.value);
        EXPECT_EQ(reduced.exponent, c.expected.exponent) << static_cast<double>(c.value);
    }
}

// Across both ends of the 128-bit range, where the path changes, against
// the decimal expansion.
TEST(DecimalReduction, PathsMeetAtTheEndsOfTheFastRange)
{
    std::mt19937_64 random(77);
    std::uniform_real_distribution<long double> lowEnd(0x1p-36L, 0x1p-32L);
    std::uniform_real_distribution<long double> highEnd(0x1p124L, 0x1p130L);
    for (int i = 0; i < 3000; ++i) {
        for (const long double value : {lowEnd(random), highEnd(random)}) {
            const BinaryValue binary = binaryValueOf(value);
            const ReducedDecimal expected = reduceByDecimalExpansion(binary.significand, binary.exponent);
            const ReducedDecimal reduced = reduceDecimal(binary);
            ASSERT_EQ(reduced.digits, expected.digits) << static_cast<double>(value);
            ASSERT_EQ(reduced.exponent, expected.exponent) << static_cast<double>(value);
        }
    }
}

}  // namespace
}  // namespace mirror
