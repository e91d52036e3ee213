#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "Extended.h"
#include "FloatErrors.h"
#include "Wrap32.h"
#include "support/ExtendedPrint.h"

using namespace mirror;
using ext::Extended;

// These run against whichever representation the build uses: the x87 or
// the software type.
namespace {

// 2^exponent, exactly.
Extended power2(int exponent)
{
    return ext::compose({false, static_cast<std::uint16_t>(16383 + exponent), 0x8000000000000000});
}

const Extended largest = ext::compose({false, 0x7FFE, 0xFFFFFFFFFFFFFFFF});
const Extended smallestNormal = ext::compose({false, 1, 0x8000000000000000});

struct RoundCase {
    Extended value;
    std::int32_t expected;
};

TEST(Extended, RoundPixelTiesToEvenAndKeepsLow32Bits)
{
    const RoundCase cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {-0.5, 0},
        {1.5, 2},
        {590.5, 590},
        {ext::add(46.5, power2(-58)), 47},  // just above a half: the extended bits decide
        {ext::sub(46.5, power2(-58)), 46},
        {ext::sub(-0.5, ext::mul(-0.5, power2(-63))), 0},  // -(0.5 - 2^-64)
        {ext::add(power2(32), 1), 1},  // low 32 bits of the 64-bit integer
        {power2(31), INT_MIN},
        {ext::sub(-2147483648.0, 1), INT_MAX},
        {ext::sub(power2(63), 1), -1},
        {ext::sub(0.5, power2(-64)), 0},
        {ext::add(ext::sub(0, power2(63)), 0.5), 0},  // -2^63 + 1/2 ties to -2^63
        {ext::compose({false, 0, 1}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ext::roundPixel(c.value), c.expected) << describe(c.value);
}

TEST(Extended, RoundPixelOutsideTheIntegerRangeIsInvalid)
{
    const Extended invalid[] = {power2(63),
                                ext::sub(0, power2(63)),
                                ext::sub(power2(63), 0.5),
                                1e30,
                                ext::mul(-1e300, 1e300),
                                ext::compose({false, 0x7FFF, 0xC000000000000000}),
                                ext::compose({true, 0x7FFF, 0x8000000000000000})};
    for (const Extended v : invalid)
        EXPECT_THROW(ext::roundPixel(v), EInvalidOp) << describe(v);
}

TEST(Extended, FaultsRaiseTheirErrorsWithTheirMessages)
{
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
        ext::mul(largest, 2);
        FAIL() << "no error";
    } catch (const EOverflow& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
    EXPECT_THROW(ext::add(largest, largest), EOverflow);
    EXPECT_THROW(ext::sub(ext::sub(0, largest), largest), EOverflow);
    EXPECT_THROW(ext::div(largest, 0.5), EOverflow);
    EXPECT_THROW(ext::sqrt(-1), EInvalidOp);
    EXPECT_THROW(ext::sqrt(ext::sub(0, smallestNormal)), EInvalidOp);
    const Extended beyondDouble = ext::mul(1e300, 1e9);
    EXPECT_THROW(ext::toDouble(beyondDouble), EOverflow);
    EXPECT_THROW(ext::toDouble(ext::sub(0, beyondDouble)), EOverflow);
}

TEST(Extended, UnderflowAndInexactPassSilently)
{
    EXPECT_EQ(ext::mul(smallestNormal, smallestNormal), 0);
    EXPECT_EQ(ext::toDouble(ext::mul(1e-300, 1e-100)), 0.0);
    EXPECT_EQ(ext::toDouble(1.7976931348623157e308), 1.7976931348623157e308);
    EXPECT_EQ(describe(ext::div(1, 3)), describe(ext::compose({false, 0x3FFD, 0xAAAAAAAAAAAAAAAB})));
    // Gradual underflow: half the smallest normal is a denormal.
    EXPECT_EQ(describe(ext::div(smallestNormal, 2)), describe(ext::compose({false, 0, 0x4000000000000000})));
}

TEST(Extended, OperationsRoundToTheExtendedFormat)
{
    // 1 + 2^-63 is representable in 80 bits but not in a double.
    EXPECT_EQ(ext::sub(ext::add(1, power2(-63)), 1), power2(-63));
    // 1 + 2^-64 is the exact tie between 1 and 1 + 2^-63: ties to even.
    EXPECT_EQ(ext::add(1, power2(-64)), 1);
    EXPECT_EQ(ext::add(ext::add(1, power2(-63)), power2(-64)), ext::add(1, power2(-62)));
    // Storing to a double rounds once more.
    EXPECT_EQ(ext::toDouble(ext::add(1, power2(-63))), 1.0);
}

TEST(Extended, PiIsTheNearestExtendedValue)
{
    EXPECT_EQ(describe(ext::pi), describe(Extended(3.14159265358979323846264338327950288L)));
    EXPECT_EQ(ext::mul(ext::halfPi, 2), ext::pi);
    // pi = 3.14159265358979323846..., the extended value lies above it.
    EXPECT_GT(ext::pi, Extended(3.1415926535897932384L));
    EXPECT_EQ(ext::mul(ext::arctan(1), 4), ext::pi);
    EXPECT_EQ(ext::arctan(0), 0);
    EXPECT_EQ(ext::arctan(-1), ext::div(ext::pi, -4));
}

TEST(Extended, TangentNearARightAngleIsFiniteAndLarge)
{
    // tan(halfPi) is finite: the extended constant misses the right angle.
    const Extended t = ext::tan(ext::halfPi);
    EXPECT_FALSE(ext::isInfinite(t) || ext::isNaN(t));
    EXPECT_GT(ext::sub(0, t), 1e18);
    EXPECT_NEAR(ext::toDouble(ext::tan(ext::div(ext::pi, 4))), 1.0, 1e-18);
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
    const Extended delta = ext::sub(power2(-63), Extended(0x1.898CC51701B839A2p-64L));
    const auto magnitude = [](Extended x) {
        ext::Parts p = ext::decompose(x);
        p.negative = false;
        return ext::compose(p);
    };
    const auto expectClose = [&](Extended actual, Extended expected) {
        EXPECT_LE(magnitude(ext::sub(actual, expected)), ext::mul(magnitude(expected), power2(-59)))
            << describe(actual) << " vs " << describe(expected);
    };
    expectClose(ext::tan(ext::halfPi), ext::div(-1, delta));
    expectClose(ext::tan(ext::sub(0, ext::halfPi)), ext::div(1, delta));
    for (int bits = 34; bits <= 63; ++bits) {
        SCOPED_TRACE(bits);
        const Extended d = power2(-bits);
        expectClose(ext::tan(ext::sub(ext::halfPi, d)), ext::div(1, ext::sub(d, delta)));
        expectClose(ext::tan(ext::add(ext::halfPi, d)), ext::div(-1, ext::add(d, delta)));
        expectClose(ext::tan(ext::add(ext::sub(0, ext::halfPi), d)), ext::div(-1, ext::sub(d, delta)));
    }
    // Near multiples of pi the tangent is the small distance itself.
    expectClose(ext::tan(ext::pi), ext::mul(2, delta));
    expectClose(ext::tan(ext::sub(0, ext::pi)), ext::mul(-2, delta));
    expectClose(ext::tan(ext::mul(2, ext::pi)), ext::mul(4, delta));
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
