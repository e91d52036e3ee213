/*
 * Draws on small canvases and checks the pixels, mostly as text pictures in which P is the pen's
 * color, B the brush's and a dot is white. A canvas carries its two colors and its pen position
 * from call to call, and the tests show which calls change them. Lines start at the pen position
 * and leave out their end point. Coordinates at kMin and kMax test clipping of shapes far larger
 * than the surface.
 */
#include "RasterCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RasterPicture.h"

using mirror::clBlack;
using mirror::clBlue;
using mirror::clRed;
using mirror::clWhite;
using mirror::Color;
using mirror::Point;
using mirror::RasterCanvas;
using namespace rastertest;

TEST(RasterCanvas, NewAndResizedSurfacesAreWhiteAndKeepPenBrushAndPosition)
{
    RasterCanvas canvas(4, 3);
    EXPECT_EQ(canvas.width(), 4);
    EXPECT_EQ(canvas.height(), 3);
    EXPECT_EQ(canvas.penColor(), clBlack);
    EXPECT_EQ(canvas.brushColor(), clWhite);
    EXPECT_EQ(canvas.penPos(), (Point{0, 0}));
    EXPECT_EQ(std::vector<std::uint32_t>(canvas.pixels(), canvas.pixels() + 12),
              std::vector<std::uint32_t>(12, clWhite));

    canvas.setPenColor(clRed);
    canvas.setBrushColor(clBlue);
    // The outline takes the border and the fill the two pixels inside it, so none of the 12 stays
    // white and the check after resize can tell a cleared surface from leftovers.
    canvas.rectangle(0, 0, 4, 3);
    canvas.moveTo(2, 1);

    canvas.resize(5, 2);
    EXPECT_EQ(canvas.width(), 5);
    EXPECT_EQ(canvas.height(), 2);
    EXPECT_EQ(canvas.penColor(), clRed);
    EXPECT_EQ(canvas.brushColor(), clBlue);
    EXPECT_EQ(canvas.penPos(), (Point{2, 1}));
    EXPECT_EQ(std::vector<std::uint32_t>(canvas.pixels(), canvas.pixels() + 10),
              std::vector<std::uint32_t>(10, clWhite));

    // Row-major layout: pixel (x, y) is element y * width + x.
    canvas.lineTo(4, 1);
    // The line starts at (2, 1), the position kept through resize: elements 7 and 8 turn red, and
    // element 9, its end point, stays white.
    EXPECT_EQ(canvas.pixels()[1 * 5 + 2], clRed);
    EXPECT_EQ(canvas.pixels()[1 * 5 + 3], clRed);
    EXPECT_EQ(canvas.pixels()[1 * 5 + 4], clWhite);
}

TEST(RasterCanvas, EmptySurfaceDrawsNothingAndStaysUsable)
{
    struct Case {
        std::int32_t width;
        std::int32_t height;
        std::int32_t expectedWidth;
        std::int32_t expectedHeight;
    };
    // A negative size becomes 0 on its own axis while the other is kept, so {-3, 4} reports 0 by
    // 4.
    const std::vector<Case> cases = {
        {0, 0, 0, 0}, {0, 7, 0, 7}, {7, 0, 7, 0}, {-3, 4, 0, 4}, {4, -1, 4, 0}, {kMin, kMin, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        RasterCanvas canvas = makeCanvas(c.width, c.height);
        EXPECT_EQ(canvas.width(), c.expectedWidth);
        EXPECT_EQ(canvas.height(), c.expectedHeight);
        canvas.rectangle(kMin, kMin, kMax, kMax);
        canvas.rectangle(0, 0, 3, 3);
        canvas.ellipse(kMin, kMin, kMax, kMax);
        canvas.ellipse(0, 0, 3, 3);
        canvas.moveTo(kMin, kMin);
        canvas.lineTo(kMax, kMax);
        canvas.lineTo(0, 5);
        canvas.lineTo(5, 0);
        // The position follows lineTo even where there are no pixels; the line after the resize
        // relies on this to start at (5, 0).
        EXPECT_EQ(canvas.penPos(), (Point{5, 0}));
        EXPECT_EQ(canvas.pixel(0, 0), 0u);

        // From (5, 0) to (0, 0) the pixels x = 5..1 are drawn; only x = 1 is visible.
        canvas.resize(2, 1);
        canvas.lineTo(0, 0);
        EXPECT_EQ(picture(canvas), ".P\n");
    }
}

TEST(RasterCanvas, RectangleOutlinesWithPenAndFillsWithBrush)
{
    struct Case {
        const char* name;
        // Right and bottom are exclusive: {1, 1, 6, 5} covers columns 1 to 5 and rows 1 to 4.
        // Swapped corners give the same box.
        Box box;
        std::vector<std::string> expected;  // 7 x 5 surface
    };
    // Clipping draws no new edge at the surface's border: {-3, -2, 4, 3} shows only its right edge
    // in column 3 and its bottom edge in row 2, and the whole plane shows brush alone because its
    // outline lies off the surface.
    const std::vector<Case> cases = {
        {"frame and fill", {1, 1, 6, 5}, {".......", ".PPPPP.", ".PBBBP.", ".PBBBP.", ".PPPPP."}},
        {"corners swapped", {6, 5, 1, 1}, {".......", ".PPPPP.", ".PBBBP.", ".PBBBP.", ".PPPPP."}},
        {"one column", {2, 0, 3, 4}, {"..P....", "..P....", "..P....", "..P....", "......."}},
        // The pen's closed path through four coinciding corners has no length.
        {"single pixel", {2, 2, 3, 3}, {".......", ".......", ".......", ".......", "......."}},
        {"single pixel swapped", {3, 3, 2, 2}, {".......", ".......", ".......", ".......", "......."}},
        {"one by two", {4, 1, 5, 3}, {".......", "....P..", "....P..", ".......", "......."}},
        {"two by one", {4, 1, 6, 2}, {".......", "....PP.", ".......", ".......", "......."}},
        {"two rows", {0, 3, 3, 5}, {".......", ".......", ".......", "PPP....", "PPP...."}},
        {"zero width", {3, 0, 3, 5}, {".......", ".......", ".......", ".......", "......."}},
        {"zero height", {0, 2, 7, 2}, {".......", ".......", ".......", ".......", "......."}},
        {"clipped top left", {-3, -2, 4, 3}, {"BBBP...", "BBBP...", "PPPP...", ".......", "......."}},
        {"clipped bottom right", {4, 2, 9, 8}, {".......", ".......", "....PPP", "....PBB", "....PBB"}},
        {"whole plane", {kMin, kMin, kMax, kMax}, {"BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB"}},
        {"whole plane swapped", {kMax, kMax, kMin, kMin}, {"BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB"}},
        {"endless band", {kMin, 1, kMax, 4}, {".......", "PPPPPPP", "BBBBBBB", "PPPPPPP", "......."}},
        {"endless column", {5, kMin, 6, kMax}, {".....P.", ".....P.", ".....P.", ".....P.", ".....P."}},
        {"far away", {kMin, kMin, -1, -1}, {".......", ".......", ".......", ".......", "......."}},
        {"far right", {7, kMin, kMax, kMax}, {".......", ".......", ".......", ".......", "......."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RasterCanvas canvas = makeCanvas(7, 5);
        // Set away from the origin so that the last check notices a rectangle that moves or resets
        // the position.
        canvas.moveTo(3, 2);
        canvas.rectangle(c.box.left, c.box.top, c.box.right, c.box.bottom);
        EXPECT_EQ(picture(canvas), joinRows(c.expected));
        EXPECT_EQ(canvas.penPos(), (Point{3, 2}));
    }
}

TEST(RasterCanvas, PenBrushAndPositionPersistAcrossCalls)
{
    RasterCanvas canvas(8, 8);
    canvas.setPenColor(clRed);
    canvas.setBrushColor(clBlue);

    // A polyline continues from where the previous lineTo ended; the shared
    // corner is drawn by the second segment.
    canvas.moveTo(1, 1);
    canvas.lineTo(5, 1);
    canvas.ellipse(0, 4, 3, 7);
    canvas.rectangle(5, 5, 8, 8);
    // Neither shape moved the pen, so this segment starts at (5, 1), draws rows 1 to 3 of column 5
    // and leaves (5, 4) white.
    canvas.lineTo(5, 4);
    EXPECT_EQ(canvas.penPos(), (Point{5, 4}));
    EXPECT_EQ(canvas.penColor(), clRed);
    EXPECT_EQ(canvas.brushColor(), clBlue);
    const std::vector<std::string> expected = {
        "........", ".PPPPP..", ".....P..", ".....P..", ".P......", "PBP..PPP", ".P...PBP", ".....PPP",
    };
    EXPECT_EQ(picture(canvas), joinRows(expected));

    // Over the ellipse's top pixel, short of the end point.
    canvas.setPenColor(clBlack);
    canvas.lineTo(0, 4);
    // White until now as the end of the previous segment, (5, 4) is painted as the start of this
    // one, which runs on through x = 1.
    EXPECT_EQ(canvas.pixel(5, 4), clBlack);
    EXPECT_EQ(canvas.pixel(1, 4), clBlack);
    EXPECT_EQ(canvas.pixel(0, 4), clWhite);
    EXPECT_EQ(canvas.penPos(), (Point{0, 4}));
}
