#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "FloatErrors.h"
#include "MirrorScene.h"
#include "RasterCanvas.h"
#include "TextLog.h"
#include "support/ExpectedLog.h"
#include "support/ForwardingCanvas.h"

using namespace mirror;
using mirror::testsupport::ForwardingCanvas;

// The inputs at their extremes: focal lengths at both ends of the 32-bit
// range and where 4 * focus leaves it, drawings from 0 x 0 to 10000 x 10000,
// clicks on the first and last 32-bit rows. A paint pass either completes or
// raises one of the three floating-point errors with its message.
namespace {

constexpr std::int32_t twoTo29 = 536870912;

// How a paint pass ended: "" when it completed, else the error's message.
// Any other exception fails the test.
std::string paintOutcome(MirrorScene& scene, std::int32_t focus, const DrawOptions& options)
{
    try {
        scene.paint(focus, options);
        return "";
    } catch (const EZeroDivide& e) {
        EXPECT_STREQ(e.what(), "Floating point division by zero");
        return e.what();
    } catch (const EInvalidOp& e) {
        EXPECT_STREQ(e.what(), "Invalid floating point operation");
        return e.what();
    } catch (const EOverflow& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
        return e.what();
    }
}

std::vector<std::int32_t> extremeRows(std::int32_t height)
{
    const std::int32_t k = height / 2;
    return {INT_MIN, -1, 0, k, 2 * k, INT_MAX};
}

const char* const zeroDivide = "Floating point division by zero";

struct ReferenceCase {
    std::int32_t width, height, focus;
    bool tangent;
    // "" or the message of the error that ends the pass.
    const char* fault;
};

// Logs of whole sessions (the mirror, then clicks on INT_MIN, -1, 0, k, 2k
// and INT_MAX, then one pass with everything shown) against the
// exact-rational model tests/reference/mirror_log.py, which wrote the
// extreme_*.txt files.
TEST(Extremes, SessionLogsMatchTheExactReference)
{
    // The axis row's slope 2ak + b is exactly zero, so the normal divides by
    // zero after the tangent, when k = 0 (b = 0 and y = 0), when |focus| is a
    // power of two (a and b are then exact), and for 2^29 - 1 and 2^31 - 1 at
    // k = 204 and 5000, where the reference finds the roundings of a and b
    // cancelling as well. Without the tangent the division is not made.
    const ReferenceCase cases[] = {
        {601, 409, 100, true, ""},
        {601, 409, twoTo29 - 1, true, zeroDivide},
        {601, 409, twoTo29, true, zeroDivide},
        {601, 409, twoTo29, false, ""},
        {601, 409, INT_MAX, true, zeroDivide},
        {601, 409, INT_MIN, true, zeroDivide},
        {601, 409, INT_MIN, false, ""},
        {601, 409, 1, true, zeroDivide},
        {601, 409, 1, false, ""},
        {601, 409, -1, false, ""},
        {2, 1, 100, true, zeroDivide},
        {2, 1, 100, false, ""},
        {1, 1, -1, false, ""},
        {0, 0, INT_MAX, false, ""},
        {10000, 10000, 100, true, ""},
        {10000, 10000, INT_MAX, true, zeroDivide},
    };
    for (const auto& c : cases) {
        const std::string name = "extreme_" + std::to_string(c.width) + "x" + std::to_string(c.height) + "_focus"
            + std::to_string(c.focus) + "_tangent" + (c.tangent ? "1" : "0") + ".txt";
        SCOPED_TRACE(name);
        RasterCanvas canvas(c.width, c.height);
        TextLog log;
        MirrorScene scene(canvas, log);
        scene.resetRays();
        scene.DrawParabola(c.focus, true);
        for (const std::int32_t y : extremeRows(c.height))
            scene.addRay(y);
        EXPECT_EQ(paintOutcome(scene, c.focus, DrawOptions{1, c.tangent, true}), c.fault);
        EXPECT_EQ(log.text(), readExpectedLog(name));
        // A pass that stops at the normal leaves the tangent's blue pen.
        EXPECT_EQ(canvas.penColor(), *c.fault ? clBlue : clBlack);
    }
}

struct SizeCase {
    std::int32_t width, height;
};

struct FocalCase {
    std::int32_t focus;
    // Whether the slope on the axis row is exactly zero for k = 204 and
    // k = 5000 (see SessionLogsMatchTheExactReference); for k = 0 it always is.
    bool zeroSlopeAt204, zeroSlopeAt5000;
};

// Every focal length, size and option state, with clicks on the extreme
// rows: the pass completes with the lines its options call for, or ends
// with the documented error at the documented place.
TEST(Extremes, EveryFocalLengthSizeAndOptionCompletesOrRaisesAFloatError)
{
    const SizeCase sizes[] = {{0, 0}, {1, 1}, {2, 1}, {601, 409}, {10000, 10000}};
    const FocalCase focals[] = {
        {1, true, true},       {-1, true, true},      {0, false, false},     {twoTo29 - 1, true, true},
        {twoTo29, true, true}, {INT_MAX, true, true}, {INT_MIN, true, true}, {100, false, false},
    };
    for (const auto& size : sizes) {
        const std::int32_t k = size.height / 2;
        const std::vector<std::int32_t> rows = extremeRows(size.height);
        // The first ray on the axis row: row 0 (index 2) when k = 0.
        const std::size_t axisRay = k == 0 ? 2 : 3;
        for (const auto& f : focals) {
            const bool zeroSlope = k == 0 || (k == 204 && f.zeroSlopeAt204) || (k == 5000 && f.zeroSlopeAt5000);
            for (int state = 0; state < 8; ++state) {
                const DrawOptions options{state & 1, (state & 2) != 0, (state & 4) != 0};
                SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " focus " << f.focus
                                                << " reflected " << options.showLinesIndex << " tangent "
                                                << options.tangent << " verbose " << options.verbose);
                ForwardingCanvas canvas(size.width, size.height);
                TextLog log;
                MirrorScene scene(canvas, log);
                scene.resetRays();
                scene.DrawParabola(100, false);
                const ParabolaModel before = scene.model();
                for (const std::int32_t y : rows)
                    scene.addRay(y);
                canvas.clear();

                const std::string outcome = paintOutcome(scene, f.focus, options);
                const std::size_t perRay =
                    options.verbose ? 2 + (options.tangent ? 10 : 0) + (options.showLinesIndex > 0 ? 7 : 0) : 0;
                const std::size_t mirrorLines = options.verbose ? 5 : 0;
                if (f.focus == 0) {
                    // -1 / (4 * 0): only the frame is drawn, a, b, c stay.
                    EXPECT_EQ(outcome, zeroDivide);
                    EXPECT_EQ(log.lineCount(), 0u);
                    EXPECT_EQ(canvas.calls.size(), 1u);
                    EXPECT_EQ(scene.model().focus, 0);
                    EXPECT_EQ(scene.model().a, before.a);
                    EXPECT_EQ(scene.model().b, before.b);
                    EXPECT_EQ(scene.model().c, before.c);
                } else if (zeroSlope && options.tangent) {
                    EXPECT_EQ(outcome, zeroDivide);
                    EXPECT_EQ(log.lineCount(), mirrorLines + axisRay * perRay + (options.verbose ? 7 : 0));
                    if (options.verbose) {
                        EXPECT_TRUE(log.line(log.lineCount() - 1).starts_with("    Endpoints at +- dy are ("));
                    }
                    EXPECT_EQ(canvas.penColor(), clBlue);
                } else {
                    EXPECT_EQ(outcome, "");
                    EXPECT_EQ(log.lineCount(), mirrorLines + rows.size() * perRay);
                    EXPECT_EQ(canvas.penColor(), clBlack);
                }
            }
        }
    }
}

struct ClickCase {
    std::int32_t row;
    Point stored;
};

// The mirror column of any 32-bit row is the low 32 bits of the rounded
// value: with focus 100 on 601 x 409, 591 - (y - 204)^2 / 400.
TEST(Extremes, ClicksOnExtremeRowsStoreTheLow32BitsOfTheColumn)
{
    // For INT_MIN, 591 - (2^31 + 204)^2 / 400 = -11529217236501303.76 rounds
    // to -11529217236501304, whose low 32 bits are -300647224 (add
    // 2684355 * 2^32). For INT_MAX, 591 - (2^31 - 205)^2 / 400 =
    // -11529212844897244.6225 rounds to -11529212844897245, low bits
    // -204010461 (add 2684354 * 2^32). The reference model, computing with
    // a, b and c as doubles, rounds to the same integers.
    const ClickCase cases[] = {
        {INT_MIN, {-300647224, INT_MIN}},
        {-1, {486, -1}},  // 591 - 205^2/400 = 485.9375
        {0, {487, 0}},
        {204, {591, 204}},
        {408, {487, 408}},
        {INT_MAX, {-204010461, INT_MAX}},
    };
    ForwardingCanvas canvas(601, 409);
    TextLog log;
    MirrorScene scene(canvas, log);
    scene.resetRays();
    scene.DrawParabola(100, false);
    for (const auto& c : cases)
        scene.addRay(c.row);
    ASSERT_EQ(scene.rays().count(), 6);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(scene.rays()[i], cases[i].stored) << "row " << cases[i].row;
}

// 100,000 clicks, then one pass that draws and logs every ray. The capacity
// runs 10, 20, 30, ... while the storage underneath grows geometrically, so
// the clicks cost linear time.
TEST(Extremes, HundredThousandClicksThenOnePaint)
{
    constexpr std::int32_t clicks = 100000;
    RasterCanvas canvas(601, 409);
    TextLog log;
    MirrorScene scene(canvas, log);
    scene.resetRays();
    scene.DrawParabola(100, true);

    int reallocations = 0;
    const Point* storage = scene.rays().storage().data();
    for (std::int32_t i = 0; i < clicks; ++i) {
        // Rows all over the drawing and beyond it, the axis row among them.
        scene.addRay(i % 1000 - 300);
        const std::size_t expected = (static_cast<std::size_t>(i) / 10 + 1) * 10;
        ASSERT_EQ(scene.rays().capacity(), expected) << "after click " << i + 1;
        if (scene.rays().storage().data() != storage) {
            storage = scene.rays().storage().data();
            ++reallocations;
        }
    }
    EXPECT_EQ(scene.rays().count(), clicks);
    // Growing the storage by 10 points at a time would move it 10,000 times.
    EXPECT_LT(reallocations, 40);

    EXPECT_EQ(paintOutcome(scene, 100, DrawOptions{1, true, true}), "");
    EXPECT_EQ(log.lineCount(), 5u + 19u * clicks);
    // The last ray is on row 99999 % 1000 - 300 = 699, at column
    // round(591 - 495^2 / 400) = round(-21.5625) = -22; its reflection
    // crosses the axis 0.4375 pixels left of the focus, at column 491
    // after rounding, 100 pixels from the vertex.
    EXPECT_EQ(log.line(log.lineCount() - 18), "Ray at y=699 intersects parabola at (-22,699)");
    EXPECT_EQ(log.line(log.lineCount() - 2), "     Crosses X axis at (491,204)");
    EXPECT_EQ(log.line(log.lineCount() - 1), "     100 pixels from the vertex");
    EXPECT_EQ(canvas.penColor(), clBlack);
}

struct PixelCase {
    std::int32_t x, y;
    Color color;
    const char* what;
};

// The largest drawing: the pass paints within the 10000 x 10000 buffer.
// Focal length 1000 puts the mirror inside it: h = 9990, k = 5000, the focus
// at (8990, 5000), row 0 meets the mirror at 9990 - 5000^2 / 4000 = 3740 and
// row 7000 at 9990 - 2000^2 / 4000 = 8990, where the slope 2a * 7000 + b =
// -3.5 + 2.5 = -1 reflects the ray straight up column 8990 to the focus.
TEST(Extremes, LargestDrawingIsPaintedWhole)
{
    RasterCanvas canvas(10000, 10000);
    TextLog log;
    MirrorScene scene(canvas, log);
    scene.resetRays();
    scene.DrawParabola(1000, false);
    scene.addRay(0);
    scene.addRay(7000);
    EXPECT_EQ(scene.rays()[0], (Point{3740, 0}));
    EXPECT_EQ(scene.rays()[1], (Point{8990, 7000}));
    EXPECT_EQ(paintOutcome(scene, 1000, DrawOptions{1, true, false}), "");
    // The focus dot's box is (8987, 4997) to (8993, 5003); its fill covers
    // columns 8989..8990 on rows 4998 and 5001 and 8988..8991 between.
    const PixelCase pixels[] = {
        {5, 0, clRed, "incoming ray of row 0 over the frame"},
        {3700, 0, clRed, "incoming ray of row 0 short of the tangent"},
        {5, 7000, clRed, "incoming ray of row 7000"},
        {8990, 6000, clRed, "reflected ray of row 7000, up the focus column"},
        {5, 5000, clBlack, "axis"},
        {9995, 5000, clBlack, "axis right of the vertex"},
        {5, 9999, clBlack, "bottom edge of the frame"},
        {9999, 5, clBlack, "right edge of the frame"},
        {0, 9999, clBlack, "bottom left corner"},
        {9999, 9999, clBlack, "bottom right corner"},
        {5, 5, clWhite, "background"},
        {5000, 9000, clWhite, "background below the axis"},
        {8990, 4998, clRed, "fill of the focus dot"},
        {8990, 4995, clWhite, "above the focus dot"},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(canvas.pixel(p.x, p.y), p.color) << p.what << " at (" << p.x << "," << p.y << ")";
}

}  // namespace
