#include <gtest/gtest.h>

#include <cmath>

#include "FloatErrors.h"
#include "ParabolaModel.h"

using mirror::ParabolaModel;

namespace {

struct ModelCase {
    const char* name;
    std::int32_t width, height, focus;
    std::int32_t h, k;
    double a, b, c;
};

TEST(ParabolaModel, CoefficientsForDrawingSizeAndFocalLength)
{
    const ModelCase cases[] = {
        {"default window", 601, 409, 100, 591, 204, -0.0025, 1.02, 486.96},
        {"focal length 2", 601, 409, 2, 591, 204, -0.125, 51, 591.0 - 204.0 * 204.0 / 8.0},
        {"focal length 18", 601, 409, 18, 591, 204, -1.0 / 72, 17.0 / 3, 13},
        {"focal length 96", 601, 409, 96, 591, 204, -1.0 / 384, 204.0 / 192, 482.625},
        {"negative focal length", 601, 409, -100, 591, 204, 0.0025, -1.02, 695.04},
        {"even height", 601, 408, 100, 591, 204, -0.0025, 1.02, 486.96},
        {"height 1", 601, 1, 100, 591, 0, -0.0025, 0, 591},
        {"height 0", 601, 0, 100, 591, 0, -0.0025, 0, 591},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParabolaModel m;
        m.recompute(c.width, c.height, c.focus);
        EXPECT_EQ(m.h, c.h);
        EXPECT_EQ(m.k, c.k);
        EXPECT_EQ(m.focus, c.focus);
        EXPECT_EQ(m.a, c.a);
        EXPECT_EQ(m.b, c.b);
        EXPECT_EQ(m.c, c.c);
    }
}

struct ColumnCase {
    std::int32_t focus;
    std::int32_t row;
    std::int32_t column;
};

TEST(ParabolaModel, MirrorColumnOfARow)
{
    const ColumnCase cases[] = {
        {100, 0, 487},     {100, 204, 591},     {100, 408, 487},     {100, 100, 564},  // 563.96
        {100, 300, 568},   {100, 154, 585},     {100, 29, 514},      {2, 202, 590},
        {2, 206, 590},  // exactly 590.5: ties to the even column
        {18, 6, 47},  // 46.5 in real arithmetic; the extended evaluation lies above
        {1000000, 0, 591}, {1000000, 408, 591}, {100, -1000, -3033},  // 591 - 1204^2/400 = -3033.04: rows outside the
                                                                      // drawing follow the formula
    };
    for (const auto& c : cases) {
        ParabolaModel m;
        m.recompute(601, 409, c.focus);
        EXPECT_EQ(m.mirrorColumn(c.row), c.column) << "focus " << c.focus << " row " << c.row;
    }
}

// c = h - (k*k)/(4 focus) with the quotient kept extended: rounding it to a
// double first moves c by an ulp at these focal lengths (591 - 41616/40 is
// -0x1.c166666666668p+8 that way), and the rows below from an exact tie of
// the extended sum to the column on its other side. Values from the exact
// reference model (tests/reference/mirror_log.py).
TEST(ParabolaModel, TheQuotientOfCStaysExtended)
{
    const struct {
        std::int32_t focus;
        double c;
    } coefficients[] = {
        {5, -0x1.7473333333333p+10}, {7, -0x1.bfa4924924925p+9}, {10, -0x1.c166666666666p+8},
        {20, 0x1.1b33333333333p+6},  {22, 0x1.d85d1745d1746p+6}, {26, 0x1.7db13b13b13b1p+7},
        {50, 0x1.7eeb851eb851fp+8},  {54, 0x1.8e55555555555p+8}, {112, 0x1.f21b6db6db6dbp+8},
    };
    for (const auto& e : coefficients) {
        ParabolaModel m;
        m.recompute(601, 409, e.focus);
        EXPECT_EQ(m.c, e.c) << "focus " << e.focus;
    }
    const ColumnCase ties[] = {
        {10, 14, -311}, {22, 6, 146},  {22, 50, 322}, {26, 22, 272},
        {50, 14, 411},  {50, 54, 479}, {54, 6, 409},  {54, 78, 517},
    };
    for (const auto& t : ties) {
        ParabolaModel m;
        m.recompute(601, 409, t.focus);
        EXPECT_EQ(m.mirrorColumn(t.row), t.column) << "focus " << t.focus << " row " << t.row;
    }
}

TEST(ParabolaModel, ExtendedPrecisionDecidesTheNearTie)
{
    ParabolaModel m;
    m.recompute(601, 409, 18);
    // The same expression in plain double arithmetic lands on the other side.
    const double y = 6;
    volatile double square = (y * m.a) * y;
    volatile double sum = square + y * m.b;
    volatile double value = sum + m.c;
    EXPECT_EQ(static_cast<long>(std::nearbyint(value)), 46);
    EXPECT_EQ(m.mirrorColumn(6), 47);
}

TEST(ParabolaModel, ZeroFocalLengthKeepsTheLastCoefficients)
{
    ParabolaModel m;
    EXPECT_THROW(m.recompute(601, 409, 0), mirror::EZeroDivide);
    EXPECT_EQ(m.focus, 0);
    EXPECT_EQ(m.h, 591);
    EXPECT_EQ(m.a, 0.0);
    EXPECT_EQ(m.c, 0.0);
    EXPECT_EQ(m.mirrorColumn(123), 0);  // all-zero model: every row maps to column 0

    m.recompute(601, 409, 100);
    EXPECT_THROW(m.recompute(301, 100, 0), mirror::EZeroDivide);
    EXPECT_EQ(m.h, 291);
    EXPECT_EQ(m.k, 50);
    EXPECT_EQ(m.focus, 0);
    EXPECT_EQ(m.a, -0.0025);
    EXPECT_EQ(m.b, 1.02);
    EXPECT_EQ(m.c, 486.96);
}

TEST(ParabolaModel, HugeHeightsWrapTheSquareOfK)
{
    // k * k is a 32-bit product: k = 46341 wraps to a negative square.
    ParabolaModel m;
    m.recompute(601, 92682, 1);
    const long double wrappedSquare = 46341.0L * 46341.0L - 4294967296.0L;
    EXPECT_EQ(m.c, static_cast<double>(591.0L - wrappedSquare / 4.0L));
}

}  // namespace
