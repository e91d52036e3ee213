/*
 * Golden-log tests: sessionLog drives a scene through resetRays, DrawParabola, one addRay a row
 * and paint, in that order, and returns the text that gathered in the log for comparison with a
 * stored file. Each call builds its own canvas, log and scene, so no rays or settings carry over
 * between expectations. The separator test makes the same calls by hand, because the separator has
 * to be set on the scene before anything is drawn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MirrorScene.h"
#include "RasterCanvas.h"
#include "TextLog.h"
#include "support/ExpectedLog.h"

using namespace mirror;

// The expected logs were computed by tests/reference/mirror_log.py, an
// exact-rational model of the same arithmetic and formatting.
namespace {

std::string sessionLog(std::int32_t width, std::int32_t height, std::int32_t focus,
                       const std::vector<std::int32_t>& rows, const DrawOptions& options)
{
    RasterCanvas canvas(width, height);
    TextLog log;
    MirrorScene scene(canvas, log);
    scene.resetRays();
    scene.DrawParabola(focus, options.verbose);
    for (const std::int32_t y : rows)
        scene.addRay(y);
    scene.paint(focus, options);
    return std::string(log.text());
}

const std::vector<std::int32_t> defaultRows = {100, 154, 29, 0, 408, 200, 202, 204};

struct LogCase {
    int showLines;
    bool tangent;
    const char* file;
};

TEST(PaintLog, DefaultWindowUnderEachOptionState)
{
    const LogCase cases[] = {
        {0, false, "log_reflected0_tangent0.txt"},
        {0, true, "log_reflected0_tangent1.txt"},
        {1, false, "log_reflected1_tangent0.txt"},
        {1, true, "log_reflected1_tangent1.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(sessionLog(601, 409, 100, defaultRows, DrawOptions{c.showLines, c.tangent, true}),
                  readExpectedLog(c.file));
        // With verbose off the log must stay empty, whichever of the other options are set.
        EXPECT_EQ(sessionLog(601, 409, 100, defaultRows, DrawOptions{c.showLines, c.tangent, false}), "");
    }
}

TEST(PaintLog, OtherSizeAndRowsOutsideTheDrawing)
{
    const std::vector<std::int32_t> rows = {-300, -1, 1, 50, 99, 149, 151, 260, 299, 300, 1000};
    EXPECT_EQ(sessionLog(480, 300, 37, rows, DrawOptions{1, true, true}), readExpectedLog("log_focus37_480x300.txt"));
}

TEST(PaintLog, CommaSeparatorFromTheLocale)
{
    RasterCanvas canvas(601, 409);
    TextLog log;
    MirrorScene scene(canvas, log);
    scene.setDecimalSeparator(",");
    scene.resetRays();
    scene.DrawParabola(100, true);
    scene.addRay(154);
    scene.paint(100, DrawOptions{});
    // Row 154 at focal length 100: 591 - 204*204/400 = 486.96, and the slope is 204/200 -
    // 2*154/400 = 0.25. The comma replaces the point in decimals only; the fractions keep their
    // form.
    EXPECT_EQ(log.line(4), "     X = (-1/400)Y^2 + (204/200)Y + 486,96");
    EXPECT_EQ(log.line(8), "     Slope is 0,25, angle from vertical is 14,0\u00B0");
}

}  // namespace
