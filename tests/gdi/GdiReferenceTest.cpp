// RasterCanvas against an independent GDI: the pixels that gdi_draw wrote
// under Wine (its DIB engine) for every drawing of GdiCases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "GdiCases.h"
#include "RasterCanvas.h"

using gdiref::Call;
using gdiref::Drawing;

namespace {

// gdi_draw's symbols: '.' white, 'K' black, 'R' red, 'B' blue, '?' other.
std::string pixelsOf(const mirror::RasterCanvas& canvas)
{
    std::string text;
    for (std::int32_t y = 0; y < canvas.height(); ++y) {
        for (std::int32_t x = 0; x < canvas.width(); ++x) {
            const mirror::Color c = canvas.pixel(x, y);
            text += c == mirror::clWhite ? '.'
                : c == mirror::clBlack   ? 'K'
                : c == mirror::clRed     ? 'R'
                : c == mirror::clBlue    ? 'B'
                                         : '?';
        }
        // With the newline a row takes width + 1 characters, the layout of gdi_draw's dump that
        // firstDifference counts by.
        text += '\n';
    }
    return text;
}

struct Reference {
    std::vector<Drawing> drawings;
    std::vector<std::string> wine;  // one picture a drawing, as pixelsOf writes it
    // Empty when each header was read and matched; otherwise wine is shorter than drawings.
    std::string problem;
};

// Loads on the first call and is then shared by the tests. A failure is kept as text because
// ASSERT macros need a function returning void; compareGroups checks it.
const Reference& reference()
{
    static const Reference loaded = [] {
        Reference r;
        r.drawings = gdiref::allDrawings();
        std::ifstream in(GDI_PIXELS_FILE, std::ios::binary);
        if (!in) {
            r.problem = "cannot read " GDI_PIXELS_FILE;
            return r;
        }
        for (const Drawing& d : r.drawings) {
            std::int32_t w = 0;
            std::int32_t h = 0;
            std::string row;
            // The getline after the two numbers eats the rest of the header line, so that the next
            // one starts at row 0. The size check notices when file and list have drifted apart.
            if (!(in >> w >> h) || !std::getline(in, row) || w != d.width || h != d.height) {
                r.problem = "the reference pixels end or differ in size at " + d.group + ": " + d.label;
                return r;
            }
            std::string picture;
            // A file that ends inside a picture leaves it short, and the comparison then finds it
            // different.
            for (std::int32_t y = 0; y < h && std::getline(in, row); ++y) {
                picture += row + '\n';
            }
            r.wine.push_back(std::move(picture));
        }
        return r;
    }();
    return loaded;
}

bool ellipseBox(const Drawing& d, std::int32_t& width, std::int32_t& height)
{
    gdiref::Box box{};
    if (!gdiref::singleShape(d, Call::Ellipse, box)) {
        return false;
    }
    // Swapped corners count by their distance: a call with 7, 3, 3, 1 gives 4 x 2.
    width = box.right > box.left ? box.right - box.left : box.left - box.right;
    height = box.bottom > box.top ? box.bottom - box.top : box.top - box.bottom;
    return true;
}

// Where Wine's DIB engine is wrong and RasterCanvas must not follow it.
struct WineFault {
    const char* reason;
    // A plain function pointer, so the lambdas in the list cannot capture.
    bool (*applies)(const Drawing&);
};

const std::vector<WineFault>& wineFaults()
{
    static const std::vector<WineFault> faults = {
        {"Wine loses the tips of tall ellipses 3, 4 and 6 pixels wide (from 3 x 8, 4 x 7 and 6 x 20 on): the "
         "box's top and bottom rows stay empty, though the curve runs through the centres of those border "
         "pixels, and from 3 x 22 on more rows go; at 3 x 21 it paints a stray brush row across the surface "
         "above and below the box",
         [](const Drawing& d) {
             // ellipseBox leaves both at 0 when the drawing is not a single ellipse, and && then
             // stops before the sizes are looked at.
             std::int32_t w = 0;
             std::int32_t h = 0;
             return ellipseBox(d, w, h) && ((w == 3 && h >= 8) || (w == 4 && h >= 7) || (w == 6 && h >= 20));
         }},
    };
    return faults;
}

const WineFault* faultFor(const Drawing& d)
{
    for (const WineFault& f : wineFaults()) {
        if (f.applies(d)) {
            return &f;
        }
    }
    return nullptr;
}

// The first differing pixel, for the failure message.
std::string firstDifference(const std::string& ours, const std::string& wine, std::int32_t width)
{
    for (std::size_t i = 0; i < ours.size() && i < wine.size(); ++i) {
        if (ours[i] != wine[i]) {
            // At width 40 a row has 41 characters, so index 85 is row 2, column 3.
            const auto row = static_cast<std::int32_t>(i / (static_cast<std::size_t>(width) + 1));
            const auto column = static_cast<std::int32_t>(i % (static_cast<std::size_t>(width) + 1));
            return "(" + std::to_string(column) + "," + std::to_string(row) + "): ours '" + ours[i] + "', Wine '"
                + wine[i] + "'";
        }
    }
    return "sizes differ";
}

// Every drawing of the groups against Wine's pixels. A drawing under a
// listed Wine fault must differ (else the listing is stale); every other one
// must be equal. Prints the share of equal drawings of each group.
void compareGroups(const std::set<std::string>& groups)
{
    const Reference& r = reference();
    // Both checks end the function before r.wine[i] could be read past a partly loaded list.
    ASSERT_EQ(r.problem, "");
    ASSERT_EQ(r.wine.size(), r.drawings.size());
    struct Tally {
        int drawings = 0;
        int equal = 0;
        int faults = 0;
    };
    std::vector<std::pair<std::string, Tally>> tallies;
    for (std::size_t i = 0; i < r.drawings.size(); ++i) {
        const Drawing& d = r.drawings[i];
        if (groups.count(d.group) == 0) {
            continue;
        }
        // A linear search in a vector keeps the groups in the order of their first drawing for the
        // printout.
        auto at = std::find_if(tallies.begin(), tallies.end(), [&](const auto& t) { return t.first == d.group; });
        if (at == tallies.end()) {
            at = tallies.insert(tallies.end(), {d.group, {}});
        }
        Tally& tally = at->second;
        mirror::RasterCanvas canvas(d.width, d.height);
        gdiref::replay(d, canvas);
        const std::string ours = pixelsOf(canvas);
        const bool equal = ours == r.wine[i];
        // Chosen by shape, not by group: the fault applies wherever an ellipse of such a size
        // turns up.
        const WineFault* fault = faultFor(d);
        ++tally.drawings;
        tally.equal += equal ? 1 : 0;
        tally.faults += fault != nullptr ? 1 : 0;
        if (fault != nullptr && equal) {
            ADD_FAILURE() << d.group << ": " << d.label << " is listed as a Wine fault but Wine draws it as we do";
        } else if (fault == nullptr && !equal) {
            // Whole pictures are printed only up to 1200 pixels, the 40 x 30 surface; a 601 x 409
            // scene gives just its first difference.
            ADD_FAILURE() << d.group << ": " << d.label << " differs at " << firstDifference(ours, r.wine[i], d.width)
                          << (d.width * d.height <= 1200 ? "\nours:\n" + ours + "Wine:\n" + r.wine[i] : "");
        }
    }
    // Fails when none of the names matches a drawing. Every tally that exists has counted at least
    // one drawing, so the percentage never divides by zero.
    ASSERT_FALSE(tallies.empty());
    for (const auto& [group, t] : tallies) {
        std::printf("%-20s %5d drawings, %5d equal to Wine (%.1f%%), %4d under listed Wine faults\n", group.c_str(),
                    t.drawings, t.equal, 100.0 * t.equal / t.drawings, t.faults);
    }
}

TEST(GdiReference, EveryDrawingHasWinesPixels)
{
    // Checks the loading by itself, so an unreadable or outdated pixel file shows up here apart
    // from wrong drawing.
    const Reference& r = reference();
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(r.wine.size(), r.drawings.size());
}

TEST(GdiReference, EllipseBoxesUpTo24By24)
{
    compareGroups({"ellipse box", "ellipse box swapped", "ellipse box clipped"});
}

TEST(GdiReference, RandomEllipsesAcrossTheSurface) { compareGroups({"ellipse random", "ellipse large"}); }

TEST(GdiReference, FocusDotOnAndAroundSmallDrawings) { compareGroups({"focus dot", "small drawing"}); }

TEST(GdiReference, RandomLinesWithin2To27) { compareGroups({"line", "polyline"}); }

TEST(GdiReference, RectanglesRandomAndSmall) { compareGroups({"rectangle", "rectangle box"}); }

TEST(GdiReference, DefaultDrawingWithRays) { compareGroups({"scene"}); }

}  // namespace
