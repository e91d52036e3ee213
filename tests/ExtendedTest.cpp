#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "Extended.h"
#include "FloatErrors.h"
#include "Wrap32.h"

using namespace mirror;
using ext::Extended;

namespace {

struct RoundCase {
    Extended value;
    std::int32_t expected;
};

TEST(Extended, RoundPixelTiesToEvenAndKeepsLow32Bits)
{
    const RoundCase cases[] = {
        {2.5L, 2},
        {3.5L, 4},
        {-2.5L, -2},
        {-3.5L, -4},
        {0.5L, 0},
        {-0.5L, 0},
        {1.5L, 2},
        {590.5L, 590},
        {46.5L + 0x1p-58L, 47},  // just above a half: the extended bits decide
        {46.5L - 0x1p-58L, 46},
        {-0.49999999999999999995L, 0},
        {0x1p32L + 1, 1},                  // low 32 bits of the 64-bit integer
        {0x1p31L, INT_MIN},
        {-0x1p31L - 1, INT_MAX},
        {0x1p63L - 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ext::roundPixel(c.value), c.expected) << static_cast<double>(c.value);
}

TEST(Extended, RoundPixelOutsideTheIntegerRangeIsInvalid)
{
    const Extended invalid[] = {0x1p63L, -0x1p63L, 0x1p63L - 0.5L, 1e30L, -1e4000L,
                                std::numeric_limits<Extended>::quiet_NaN()};
    for (const Extended v : invalid)
        EXPECT_THROW(ext::roundPixel(v), EInvalidOp) << static_cast<double>(v);
}

TEST(Extended, FaultsRaiseTheirErrorsWithTheirMessages)
{
    const Extended huge = LDBL_MAX;
    try {
        ext::div(-1, 0);
        FAIL() << "no error";
    } catch (const FloatError& e) {
        EXPECT_STREQ(e.what(), "Floating point division by zero");
        EXPECT_NE(dynamic_cast<const EZeroDivide*>(&e), nullptr);
    }
    try {
        ext::div(0, 0);
        FAIL() << "no error";
    } catch (const EInvalidOp& e) {
        EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
    try {
        ext::mul(huge, 2);
        FAIL() << "no error";
    } catch (const EOverflow& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
    EXPECT_THROW(ext::add(huge, huge), EOverflow);
    EXPECT_THROW(ext::sub(-huge, huge), EOverflow);
    EXPECT_THROW(ext::div(huge, 0.5L), EOverflow);
    EXPECT_THROW(ext::sqrt(-1), EInvalidOp);
    EXPECT_THROW(ext::toDouble(1e309L), EOverflow);
    EXPECT_THROW(ext::toDouble(-1e309L), EOverflow);
}

TEST(Extended, UnderflowAndInexactPassSilently)
{
    EXPECT_EQ(ext::mul(LDBL_MIN, LDBL_MIN), 0.0L);
    EXPECT_EQ(ext::toDouble(1e-400L), 0.0);
    EXPECT_EQ(ext::toDouble(static_cast<Extended>(DBL_MAX)), DBL_MAX);
    EXPECT_EQ(ext::div(1, 3), 1.0L / 3.0L);
}

TEST(Extended, OperationsRoundToTheExtendedFormat)
{
    // 1 + 2^-63 is representable in 80 bits but not in a double.
    EXPECT_EQ(ext::add(1, 0x1p-63L) - 1, 0x1p-63L);
    // 1 + 2^-64 is the exact tie between 1 and 1 + 2^-63: ties to even.
    EXPECT_EQ(ext::add(1, 0x1p-64L), 1.0L);
    EXPECT_EQ(ext::add(1 + 0x1p-63L, 0x1p-64L), 1 + 0x1p-62L);
    // Storing to a double rounds once more.
    EXPECT_EQ(ext::toDouble(1 + 0x1p-63L), 1.0);
}

TEST(Extended, PiIsTheNearestExtendedValue)
{
    EXPECT_EQ(ext::pi, 3.14159265358979323846264338327950288L);
    EXPECT_EQ(ext::halfPi * 2, ext::pi);
    // pi = 3.14159265358979323846..., the extended value lies above it.
    EXPECT_GT(ext::pi, 3.1415926535897932384L);
    EXPECT_EQ(ext::arctan(1) * 4, ext::pi);
    EXPECT_EQ(ext::arctan(0), 0.0L);
    EXPECT_EQ(ext::arctan(-1), -ext::pi / 4);
}

TEST(Extended, TangentNearARightAngleIsFiniteAndLarge)
{
    // tan(halfPi) is finite: the extended constant misses the right angle.
    const Extended t = ext::tan(ext::halfPi);
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_GT(std::fabs(t), 1e18L);
    EXPECT_NEAR(static_cast<double>(ext::tan(ext::pi / 4)), 1.0, 1e-18);
}

// The tangent's argument is reduced with more of pi than the extended
// constant holds. In hexadecimal pi/2 = 1.921FB54442D18468 + 1.898CC51701B839A2
// * 2^-64 and the extended halfPi = 1.921FB54442D1846A, above it by
// delta = 2^-63 - 1.898CC51701B839A2 * 2^-64 (a difference Sterbenz makes
// exact). Then tan(halfPi - d) = cot(d - delta), tan(halfPi + d) =
// -cot(d + delta), and for |e| < 2^-33 cot(e) = 1/e to within e^2/3, below
// the extended precision. A few units in the last place are allowed; the
// FPU's own reduction misses by far more.
TEST(Extended, TangentNearARightAngleKeepsItsDigits)
{
    const Extended delta = 0x1p-63L - 0x1.898CC51701B839A2p-64L;
    const auto expectClose = [](Extended actual, Extended expected) {
        EXPECT_LE(std::fabs(actual - expected), std::fabs(expected) * 0x1p-59L)
            << static_cast<double>(actual) << " vs " << static_cast<double>(expected);
    };
    expectClose(ext::tan(ext::halfPi), -1 / delta);
    expectClose(ext::tan(-ext::halfPi), 1 / delta);
    for (int bits = 34; bits <= 63; ++bits) {
        SCOPED_TRACE(bits);
        const Extended d = std::ldexp(1.0L, -bits);
        expectClose(ext::tan(ext::halfPi - d), 1 / (d - delta));
        expectClose(ext::tan(ext::halfPi + d), -1 / (d + delta));
        expectClose(ext::tan(-ext::halfPi + d), -1 / (d - delta));
    }
    // Near multiples of pi the tangent is the small distance itself.
    expectClose(ext::tan(ext::pi), 2 * delta);
    expectClose(ext::tan(-ext::pi), -2 * delta);
    expectClose(ext::tan(2 * ext::pi), 4 * delta);
}

TEST(Wrap32, WrapsLikeTwosComplementRegisters)
{
    EXPECT_EQ(wrap32::add(INT_MAX, 1), INT_MIN);
    EXPECT_EQ(wrap32::sub(INT_MIN, 1), INT_MAX);
    EXPECT_EQ(wrap32::sub(591, INT_MIN), -2147483057);
    EXPECT_EQ(wrap32::mul(65536, 65536), 0);
    EXPECT_EQ(wrap32::mul(46341, 46341), 46341LL * 46341 - (1LL << 32));
    EXPECT_EQ(wrap32::mul(4, 536870912), INT_MIN);
    EXPECT_EQ(wrap32::mul(-3, 7), -21);
}

}  // namespace
