/*
 * Drives a scene with a canvas that records its calls as text and a log, and compares both with
 * geometry worked out for a 601 x 409 drawing. DrawParabola draws the mirror and keeps its
 * coefficients, addRay turns a row into a point on that kept mirror, and paint draws the mirror
 * again, followed by the stored rays. Order matters: a click uses the coefficients of the last
 * drawing that succeeded. Expected columns come from x = h - (y - k)^2 / (4 * focus), rounded to
 * whole pixels. Later tests cover passes stopped by an exception and passes that write the log
 * alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "BlankCanvas.h"
#include "FloatErrors.h"
#include "MirrorScene.h"
#include "TextLog.h"
#include "support/ForwardingCanvas.h"

using namespace mirror;
using mirror::testsupport::ForwardingCanvas;

namespace {

// The default drawing: 601 x 409, so h = 591 and k = 204.
class MirrorSceneTest : public ::testing::Test {
protected:
    // The scene is built from the canvas and the log and draws on them in later calls, so both
    // must be declared before it: members are constructed in this order and destroyed in reverse.
    ForwardingCanvas canvas{601, 409};
    TextLog log;
    MirrorScene scene{canvas, log};

    // Calls recorded from the first one matching `first` on.
    std::vector<std::string> callsFrom(const std::string& first) const
    {
        // Without a match the result is empty, so a comparison with expected calls fails and at(1)
        // throws.
        const std::vector<std::string> calls = canvas.texts();
        auto it = std::find(calls.begin(), calls.end(), first);
        return {it, calls.end()};
    }
};

// Row y of the curve is calls[1 + y]: index 0 is the background and index 1 the move to row 0. The
// curve covers rows 0 to 2k = 408, so the dot follows at 410 and the axis at 411 and 412. The dot
// reaches 3 pixels around the focus at (591 - 100, 204).
TEST_F(MirrorSceneTest, DrawParabolaDrawsFrameCurveDotAndAxisInOrder)
{
    // This line must be gone afterwards: a drawing replaces the log's content and does not append
    // to it.
    log.append("left over");
    scene.DrawParabola(100, true);

    const auto calls = canvas.texts();
    // frame, 2k + 1 curve points (one move, 408 lines), dot, axis (two calls)
    ASSERT_EQ(calls.size(), 1u + 1u + 408u + 1u + 2u);
    EXPECT_EQ(calls[0], "black/white rectangle 0,0 601,409");
    EXPECT_EQ(calls[1], "moveTo 487,0");
    EXPECT_EQ(calls[1 + 204], "black lineTo 591,204");  // the vertex
    EXPECT_EQ(calls[1 + 300], "black lineTo 568,300");  // mirrored row 108: 567.96
    EXPECT_EQ(calls[1 + 408], "black lineTo 487,408");
    EXPECT_EQ(calls[410], "black/red ellipse 488,201 494,207");
    EXPECT_EQ(calls[411], "moveTo 0,204");
    EXPECT_EQ(calls[412], "black lineTo 601,204");
    // The dot's red brush and the axis's end point stay set on the canvas after the drawing, so
    // the next background has to choose its own white brush.
    EXPECT_EQ(canvas.brushColor(), clRed);
    EXPECT_EQ(canvas.penPos(), (Point{601, 204}));

    // The constant in the last line is h - k*k/(4*f) = 591 - 41616/400 = 486.96, which is also the
    // unrounded column of the curve's first point.
    EXPECT_EQ(log.text(),
              "Parabola opening left (with Y increasing downward)\n"
              "     Vertex at (h=591,k=204)\n"
              "     Focal length = focus = 100\n"
              "     X = (-1/(4*focus)Y^2 + (k/(2*focus)Y+ (h-k*k/(4*f)\n"
              "     X = (-1/400)Y^2 + (204/200)Y + 486.96");
}

// The expected texts are the third and fifth line counted from one, so they are compared with
// log.line(2) and log.line(4).
struct MirrorLogCase {
    std::int32_t focus;
    const char* line3;
    const char* line5;
};

TEST_F(MirrorSceneTest, MirrorLogLinesShowTheModel)
{
    // The constant is 591 - 41616/(4 * focus) with two decimals. For 96 it is 591 - 108.375 =
    // 482.625, shown as 482.63: this half goes up, while pixel coordinates round halves to even. A
    // negative focal length adds instead, 591 + 104.04 = 695.04. 536870912 is 2^29, the smallest
    // positive value whose fourfold, 2^31, exceeds a signed 32-bit integer.
    const MirrorLogCase cases[] = {
        {96, "     Focal length = focus = 96", "     X = (-1/384)Y^2 + (204/192)Y + 482.63"},
        {-100, "     Focal length = focus = -100", "     X = (-1/-400)Y^2 + (204/-200)Y + 695.04"},
        {2, "     Focal length = focus = 2", "     X = (-1/8)Y^2 + (204/4)Y + -4611.00"},
        // 4 * focus beyond the 32-bit range: the true products, not wrapped ones
        {INT_MAX, "     Focal length = focus = 2147483647", "     X = (-1/8589934588)Y^2 + (204/4294967294)Y + 591.00"},
        {INT_MIN, "     Focal length = focus = -2147483648",
         "     X = (-1/-8589934592)Y^2 + (204/-4294967296)Y + 591.00"},
        {536870912, "     Focal length = focus = 536870912",
         "     X = (-1/2147483648)Y^2 + (204/1073741824)Y + 591.00"},
    };
    // One scene serves all cases, so the count of five also shows that a drawing removes the lines
    // of the one before.
    for (const auto& c : cases) {
        scene.DrawParabola(c.focus, true);
        ASSERT_EQ(log.lineCount(), 5u);
        EXPECT_EQ(log.line(0), "Parabola opening left (with Y increasing downward)");
        EXPECT_EQ(log.line(2), c.line3);
        EXPECT_EQ(log.line(4), c.line5);
    }
}

TEST_F(MirrorSceneTest, WithoutCalculationsTheLogIsEmpty)
{
    // The earlier line has to go even though nothing is written in its place.
    log.append("left over");
    scene.DrawParabola(100, false);
    EXPECT_EQ(log.lineCount(), 0u);
    EXPECT_EQ(log.text(), "");
}

TEST_F(MirrorSceneTest, ZeroFocalLengthStopsAfterTheBackground)
{
    // A successful drawing comes first, so that the model holds coefficients which the failing one
    // can be seen to leave alone: a = -1/400, b = 204/200 and c = 486.96.
    scene.DrawParabola(100, true);
    canvas.clear();
    // The log is emptied and the background drawn before the zero focal length is divided by, so
    // these two effects remain after the exception.
    EXPECT_THROW(scene.DrawParabola(0, true), EZeroDivide);
    EXPECT_EQ(log.lineCount(), 0u);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].text(), "black/white rectangle 0,0 601,409");
    // The model is half updated here: focus is already the new 0, while a, b and c still belong to
    // 100.
    EXPECT_EQ(scene.model().focus, 0);
    EXPECT_EQ(scene.model().a, -0.0025);
    EXPECT_EQ(scene.model().b, 1.02);
    EXPECT_EQ(scene.model().c, 486.96);

    // A click computes with the last successful model; the pass stops before
    // any ray.
    scene.resetRays();
    // With the coefficients of 100 the column is 591 - 104^2/400 = 563.96, stored as 564.
    scene.addRay(100);
    EXPECT_EQ(scene.rays()[0], (Point{564, 100}));
    canvas.clear();
    EXPECT_THROW(scene.paint(0, DrawOptions{}), EZeroDivide);
    EXPECT_EQ(canvas.calls.size(), 1u);
}

// For both heights k is 0, so the curve's rows 0 to 2k are row 0 alone: a move with no line after
// it. Dot and axis are drawn all the same, the dot reaching up to row -3.
TEST(MirrorSceneSizes, LowDrawingHasAOnePointCurve)
{
    for (const std::int32_t height : {0, 1}) {
        ForwardingCanvas canvas(601, height);
        TextLog log;
        MirrorScene scene(canvas, log);
        scene.DrawParabola(100, false);
        const std::vector<std::string> expected = {
            "black/white rectangle 0,0 601," + std::to_string(height),
            "moveTo 591,0",
            "black/red ellipse 488,-3 494,3",
            "moveTo 0,0",
            "black lineTo 601,0",
        };
        EXPECT_EQ(canvas.texts(), expected) << "height " << height;
    }
}

// The row goes into addRay; the stored point should have the computed column and the row
// unchanged.
struct ClickCase {
    std::int32_t row;
    Point stored;
};

TEST_F(MirrorSceneTest, AClickStoresTheMirrorPointOfTheLastDrawing)
{
    scene.resetRays();
    scene.DrawParabola(100, false);
    // Rows 0 and 408 are equally far from the axis and share column 487. Row -1 lies outside the
    // drawing and is still computed from the equation, not clamped.
    const ClickCase checked[] = {
        {100, {564, 100}}, {300, {568, 300}}, {204, {591, 204}},
        {0, {487, 0}},     {408, {487, 408}}, {-1, {486, -1}},  // 591 - 205^2/400 = 485.9375
    };
    for (const auto& c : checked)
        scene.addRay(c.row);
    ASSERT_EQ(scene.rays().count(), 6);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(scene.rays()[i], checked[i].stored);
}

// A click is accepted without a mirror, and column 0 comes out for a row inside the drawing as
// well as for one far outside it.
TEST_F(MirrorSceneTest, BeforeAnyDrawingEveryClickStoresColumnZero)
{
    scene.resetRays();
    scene.addRay(100);
    scene.addRay(-5000);
    EXPECT_EQ(scene.rays()[0], (Point{0, 100}));
    EXPECT_EQ(scene.rays()[1], (Point{0, -5000}));
}

TEST_F(MirrorSceneTest, AFocalLengthChangeActsFromTheNextDrawing)
{
    scene.resetRays();
    scene.paint(100, DrawOptions{});
    // the focal length is now 50, but the mirror on screen is still 100's
    scene.addRay(100);
    EXPECT_EQ(scene.rays()[0], (Point{564, 100}));
    // A stored point is not recomputed for a new mirror. Focal length 50 meets row 100 at 591 -
    // 10816/200 = 536.92, yet the ray keeps column 564 and is drawn up to it.
    scene.paint(50, DrawOptions{});
    EXPECT_EQ(scene.model().focus, 50);
    EXPECT_EQ(scene.rays()[0], (Point{564, 100}));
    canvas.clear();
    scene.paint(50, DrawOptions{});
    EXPECT_EQ(callsFrom("moveTo 0,100").at(1), "red lineTo 564,100");
}

TEST_F(MirrorSceneTest, OneRayDrawsIncomingTangentNormalAndReflection)
{
    scene.resetRays();
    scene.DrawParabola(100, false);
    scene.addRay(154);
    canvas.clear();
    scene.paint(100, DrawOptions{1, true, false});
    // Row 154 meets the mirror at 591 - 2500/400 = 584.75, so at 585, with a slope of 0.25 columns
    // per row. The tangent's dy is sqrt(6400 / 1.0625) = 77.6, rounded to 78, and its dx is 19.5:
    // 565.5 becomes 566 and 604.5 becomes 604. The normal's slope is -4, which gives dy = 10 and
    // dx = -40.
    const std::vector<std::string> expected = {
        "moveTo 0,154",   "red lineTo 585,154",  // incoming ray
        "moveTo 566,76",  "blue lineTo 604,232",  // tangent, ends rounded to even
        "moveTo 585,154", "blue lineTo 545,164",  // normal, towards the axis
        "moveTo 585,154", "red lineTo 491,204",  // reflected ray to the focus
    };
    EXPECT_EQ(callsFrom("moveTo 0,154"), expected);
    // A completed pass gives the pen back in black. This matters because the next background and
    // curve are drawn with the pen color they find.
    EXPECT_EQ(canvas.penColor(), clBlack);
}

TEST_F(MirrorSceneTest, OptionsSelectWhatEachRayDraws)
{
    scene.resetRays();
    scene.DrawParabola(100, false);
    // Below the axis the signs turn: the slope is -1.02, so the tangent leans the other way, and
    // the normal runs upwards by 29 rows, from 408 to 379, again towards the axis.
    scene.addRay(408);

    canvas.clear();
    scene.paint(100, DrawOptions{0, false, false});
    EXPECT_EQ(callsFrom("moveTo 0,408"), (std::vector<std::string>{"moveTo 0,408", "red lineTo 487,408"}));
    EXPECT_EQ(canvas.penColor(), clBlack);

    canvas.clear();
    scene.paint(100, DrawOptions{1, false, false});
    EXPECT_EQ(callsFrom("moveTo 0,408"),
              (std::vector<std::string>{"moveTo 0,408", "red lineTo 487,408", "moveTo 487,408", "red lineTo 491,204"}));

    canvas.clear();
    scene.paint(100, DrawOptions{0, true, false});
    EXPECT_EQ(callsFrom("moveTo 0,408"),
              (std::vector<std::string>{"moveTo 0,408", "red lineTo 487,408", "moveTo 544,352", "blue lineTo 430,464",
                                        "moveTo 487,408", "blue lineTo 459,379"}));
    EXPECT_EQ(canvas.penColor(), clBlack);
}

TEST_F(MirrorSceneTest, ZeroSlopeOnTheAxisStopsThePassAfterTheTangent)
{
    // With a power of two as focal length the slope on the axis row is
    // exactly zero and the normal's slope divides by it.
    scene.resetRays();
    // Both -1/256 and 204/128 are exact in binary, so on row 204 the slope -1.59375 + 1.59375
    // cancels to 0 with no rounding remainder.
    scene.DrawParabola(64, false);
    scene.addRay(100);
    scene.addRay(204);
    // This ray comes after the failing one, so the stopped pass must not reach it.
    scene.addRay(300);
    canvas.clear();
    EXPECT_THROW(scene.paint(64, DrawOptions{}), EZeroDivide);

    // the log of the failing ray ends with the tangent's end points
    const std::string_view last = log.line(log.lineCount() - 1);
    // With slope 0 the tangent's dy is the full sqrt(6400) = 80, hence rows 204 - 80 and 204 + 80.
    EXPECT_EQ(last, "    Endpoints at +- dy are (591,124) and (591,284)");
    EXPECT_EQ(log.line(log.lineCount() - 6), "Ray at y=204 intersects parabola at (591,204)");
    EXPECT_EQ(log.line(log.lineCount() - 7), "");
    EXPECT_EQ(canvas.calls.back().text(), "blue lineTo 591,284");
    EXPECT_EQ(std::ranges::count(canvas.texts(), "moveTo 0,300"), 0);
    // The exception leaves the pass before the pen is set back to black.
    EXPECT_EQ(canvas.penColor(), clBlue);

    // the next mirror is drawn with the pen left blue
    canvas.clear();
    // Failing again shows that the ray on the axis is still stored; a stopped pass does not drop
    // it.
    EXPECT_THROW(scene.paint(64, DrawOptions{}), EZeroDivide);
    EXPECT_EQ(canvas.calls.at(0).text(), "blue/white rectangle 0,0 601,409");
    EXPECT_EQ(canvas.calls.at(1).text(), "moveTo 428,0");  // 591 - 204^2/256 = 428.4375
    EXPECT_EQ(canvas.calls.at(2).text(), "blue lineTo 430,1");

    // without the tangent there is no division and the pass completes
    canvas.clear();
    scene.paint(64, DrawOptions{1, false, true});
    EXPECT_EQ(canvas.penColor(), clBlack);
    EXPECT_EQ(std::ranges::count(canvas.texts(), "moveTo 0,300"), 1);
}

// A pass for the log alone writes what the painting pass writes, up to the
// same fault, draws nothing, and leaves its stand-in in the state the real
// canvas is left in; the lines of the rays after the first few extend it to
// the whole log.
TEST_F(MirrorSceneTest, LogPassesWriteThePaintLogAndDrawNothing)
{
    // Rows -80 and 500 lie outside the drawing, and the last case has no rays, so its pass is the
    // mirror alone. The canvas is shared by the cases: the failing one leaves its pen blue, and
    // the last case starts from there.
    const struct {
        std::int32_t focal;
        DrawOptions options;
        std::vector<std::int32_t> rows;
    } cases[] = {
        {100, {1, true, true}, {30, 150, 300, 408}},
        {100, {0, true, true}, {30, 150, 300}},
        {100, {1, false, true}, {30, 204, 300}},
        {37, {0, false, true}, {-80, 10, 500}},
        {100, {1, true, false}, {30, 150}},
        {64, {1, true, true}, {100, 204, 300}},  // the ray on the axis fails
        {100, {1, true, true}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.focal << " " << c.options.showLinesIndex << c.options.tangent
                                        << c.options.verbose << " " << c.rows.size());
        scene.resetRays();
        scene.DrawParabola(c.focal, false);
        for (const std::int32_t y : c.rows)
            scene.addRay(y);
        const auto count = static_cast<std::int32_t>(c.rows.size());

        // Made before the paint, while the canvas is still in the state the painting pass starts
        // from; afterwards it would be built from the end state.
        BlankCanvas standIn(canvas);
        bool failed = false;
        try {
            scene.paint(c.focal, c.options);
        } catch (const FloatError&) {
            failed = true;
        }
        // Kept as a copy, because the log passes below rewrite the log.
        const std::string painted(log.text());

        canvas.clear();
        log.append("left over");
        if (failed) {
            EXPECT_THROW(scene.logPass(standIn, c.focal, c.options, count), FloatError);
        } else {
            scene.logPass(standIn, c.focal, c.options, count);
        }
        EXPECT_EQ(log.text(), painted);
        EXPECT_TRUE(canvas.calls.empty());
        EXPECT_EQ(standIn.penColor(), canvas.penColor());
        EXPECT_EQ(standIn.brushColor(), canvas.brushColor());
        EXPECT_EQ(standIn.penPos(), canvas.penPos());
        EXPECT_EQ(standIn.width(), canvas.width());
        EXPECT_EQ(standIn.height(), canvas.height());
        // After a failure, or with fewer than two rays, there is no remainder for logRays to add.
        if (failed || count < 2)
            continue;

        // A count of 1 starts the log afresh with the mirror and the first ray; logRays then
        // appends the rays from index 1 up to, but not including, count. With four rows these are
        // rays 1, 2 and 3.
        scene.logPass(standIn, c.focal, c.options, 1);
        scene.logRays(standIn, 1, count, c.options);
        EXPECT_EQ(log.text(), painted);
        EXPECT_TRUE(canvas.calls.empty());
    }
}

}  // namespace

// Rays where the rounding of dy = sqrt(6400 / (slope^2 + 1)) and of the
// normal's sqrt(1600 / (normalSlope^2 + 1)) lies close to a half: a length
// of 6399 or 6401 (1599 or 1601) rounds the other way. Lines from the exact
// reference model (tests/reference/mirror_log.py).
TEST(MirrorSceneLengths, TangentAndNormalLengthsNearTheirRoundingBounds)
{
    // For focus 10 and row 176 the slope is 1.4, and sqrt(6400 / 2.96) = 46.499 gives 46, where
    // 6401 would give 46.503 and so 47. For focus 13 and row 40 the normal's sqrt(1600 / 1.02513)
    // = 39.507 gives 40 and the end row 80, where 1599 would give 39.494 and so row 79.
    const struct {
        std::int32_t focus;
        std::int32_t row;
        const char* deltaY;
        const char* normalEnd;
    } cases[] = {
        {10, 176, "Delta Y at 80 pixels from intercept is 46", "Endpoint at length 40 pixels is (547,209)"},
        {13, 25, "Delta Y at 80 pixels from intercept is 11", "Endpoint at length 40 pixels is (-31,65)"},
        {37, 86, "Delta Y at 80 pixels from intercept is 43", "Endpoint at length 40 pixels is (476,120)"},
        {50, 147, "Delta Y at 80 pixels from intercept is 70", "Endpoint at length 40 pixels is (540,167)"},
        {54, 382, "Delta Y at 80 pixels from intercept is 41", "Endpoint at length 40 pixels is (423,348)"},
        {77, 2, "Delta Y at 80 pixels from intercept is 49", "Endpoint at length 40 pixels is (435,34)"},
        {150, 23, "Delta Y at 80 pixels from intercept is 68", "Endpoint at length 40 pixels is (501,44)"},
        {333, 129, "Delta Y at 80 pixels from intercept is 79", "Endpoint at length 40 pixels is (551,133)"},
        {-5, 190, "Delta Y at 80 pixels from intercept is 46", "Endpoint at length 40 pixels is (625,223)"},
        {-64, 259, "Delta Y at 80 pixels from intercept is 74", "Endpoint at length 40 pixels is (640,243)"},
        {10, 78, "Delta Y at 80 pixels from intercept is 13", "Endpoint at length 40 pixels is (188,118)"},
        {13, 40, "Delta Y at 80 pixels from intercept is 13", "Endpoint at length 40 pixels is (68,80)"},
        {37, 5, "Delta Y at 80 pixels from intercept is 28", "Endpoint at length 40 pixels is (309,42)"},
        {54, 20, "Delta Y at 80 pixels from intercept is 40", "Endpoint at length 40 pixels is (414,54)"},
        {150, 25, "Delta Y at 80 pixels from intercept is 69", "Endpoint at length 40 pixels is (504,45)"},
        {-64, 8, "Delta Y at 80 pixels from intercept is 44", "Endpoint at length 40 pixels is (763,41)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("focus " + std::to_string(c.focus) + " row " + std::to_string(c.row));
        // A new scene and log for each case keep the text to a single ray, so a match cannot come
        // from another case.
        ForwardingCanvas canvas{601, 409};
        TextLog log;
        MirrorScene scene(canvas, log);
        scene.DrawParabola(c.focus, false);
        scene.addRay(c.row);
        scene.paint(c.focus, DrawOptions{});
        const std::string text(log.text());
        // The newline closes the text, so a longer number with the same leading digits does not
        // match.
        EXPECT_NE(text.find(std::string("    ") + c.deltaY + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("     ") + c.normalEnd + "\n"), std::string::npos) << text;
    }
}
