/*
 * Generates a list of test drawings, each a surface size with a sequence of pen, brush and shape
 * calls, and hands it on in two forms: as a text script, or replayed on a Canvas. The add
 * functions append their cases in turn; simple shapes are written as calls directly, while whole
 * paint passes run MirrorScene on a Recorder, a Canvas that stores calls instead of drawing.
 * Colours are stored without their top byte, and replay sets it to 0xFF again. Random cases use
 * constant seeds, so script and replay can work from the same list.
 */
#include "GdiCases.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <utility>

#include "DrawOptions.h"
#include "FloatErrors.h"
#include "MirrorScene.h"
#include "TextLog.h"

namespace gdiref {

namespace {

using mirror::clBlack;
using mirror::clBlue;
using mirror::clRed;
using mirror::clWhite;
using mirror::Color;

// Records a paint pass as calls; a colour is selected just before the
// drawing call that uses it, and only where it changed, like selecting a new
// pen or brush.
class Recorder final : public mirror::Canvas {
public:
    // Keeps a reference, so the Drawing must stay in place until painting has ended; the callers
    // move it into the list only afterwards.
    explicit Recorder(Drawing& drawing) : drawing(drawing) { }

    std::int32_t width() const override { return drawing.width; }
    std::int32_t height() const override { return drawing.height; }
    void rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override
    {
        // The colours have to be recorded before the shape, because a replayed call draws with
        // whatever was selected last.
        select(true);
        drawing.calls.push_back({Call::Rectangle, l, t, r, b});
    }
    void ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override
    {
        select(true);
        drawing.calls.push_back({Call::Ellipse, l, t, r, b});
    }

protected:
    // A move draws nothing, so a changed pen waits for the next line or shape.
    void movedTo(mirror::Point to) override { drawing.calls.push_back({Call::MoveTo, to.x, to.y}); }
    // The start point is dropped: a LineTo call carries on from the position left by the call
    // before it.
    void line(mirror::Point, mirror::Point to) override
    {
        select(false);
        drawing.calls.push_back({Call::LineTo, to.x, to.y});
    }

private:
    void select(bool withBrush)
    {
        if (penColor() != selectedPen) {
            selectedPen = penColor();
            drawing.calls.push_back({Call::Pen, static_cast<std::int32_t>(selectedPen & 0xFFFFFFu)});
        }
        // A line passes false, so a brush changed before a run of lines is recorded only when the
        // next filled shape needs it.
        if (withBrush && brushColor() != selectedBrush) {
            selectedBrush = brushColor();
            drawing.calls.push_back({Call::Brush, static_cast<std::int32_t>(selectedBrush & 0xFFFFFFu)});
        }
    }

    Drawing& drawing;
    // These are the assumed starting colours. A drawing that begins with a black pen and a white
    // brush records neither, so a canvas used for replay must start with the same two.
    Color selectedPen = clBlack;
    Color selectedBrush = clWhite;
};

constexpr std::int32_t rgb(Color c) { return static_cast<std::int32_t>(c & 0xFFFFFFu); }

// Makes a drawing of one red-filled shape. No pen is recorded, so the outline takes the surface's
// starting pen.
Drawing shape(std::string group, std::string label, std::int32_t width, std::int32_t height, Call::Kind kind,
              std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    Drawing d{std::move(group), std::move(label), width, height, {}};
    d.calls.push_back({Call::Brush, rgb(clRed)});
    d.calls.push_back({kind, l, t, r, b});
    return d;
}

std::string size(std::int32_t w, std::int32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

std::string boxText(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    return std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," + std::to_string(b);
}

// Covers all 625 sizes from 0 x 0 to 24 x 24 in three placements. The zero sizes are kept on
// purpose as empty boxes.
void addEllipseBoxes(std::vector<Drawing>& out)
{
    for (std::int32_t w = 0; w <= 24; ++w) {
        for (std::int32_t h = 0; h <= 24; ++h) {
            out.push_back(shape("ellipse box", size(w, h), 30, 30, Call::Ellipse, 2, 2, 2 + w, 2 + h));
        }
    }
    // Corners swapped, and cut by the surface's top left corner (the bottom
    // right quarter stays on the surface).
    for (std::int32_t w = 0; w <= 24; ++w) {
        for (std::int32_t h = 0; h <= 24; ++h) {
            out.push_back(shape("ellipse box swapped", size(w, h), 30, 30, Call::Ellipse, 3 + w, 1 + h, 3, 1));
            // Subtracting the halved and thirded parts keeps the full extent for odd sizes too: w
            // = 5 gives -2 to 3, still 5 wide. At 24 x 24 the box is -12,-8 to 12,16.
            out.push_back(
                shape("ellipse box clipped", size(w, h), 16, 20, Call::Ellipse, -w / 2, -h / 3, w - w / 2, h - h / 3));
        }
    }
}

// Ellipse(h - focus - 3, k - 3, h - focus + 3, k + 3) at every place on and
// around a 9 x 7 surface, and whole paint passes of tiny drawings.
void addFocusDots(std::vector<Drawing>& out)
{
    // The range reaches past the surface on all sides: x = -4 gives a box from -7 to -1, left of
    // the surface, and x = 13 gives 10 to 16, beyond its width of 9.
    for (std::int32_t y = -4; y <= 11; ++y) {
        for (std::int32_t x = -4; x <= 13; ++x) {
            Drawing d{"focus dot", "(" + std::to_string(x) + "," + std::to_string(y) + ")", 9, 7, {}};
            d.calls.push_back({Call::Brush, rgb(clRed)});
            d.calls.push_back({Call::Ellipse, x - 3, y - 3, x + 3, y + 3});
            out.push_back(std::move(d));
        }
    }
    for (const std::int32_t w : {1, 2, 3, 5, 8, 13, 21}) {
        for (const std::int32_t h : {1, 2, 3, 5, 8, 13, 21}) {
            for (const std::int32_t focus : {1, 2, 3, 7}) {
                Drawing d{"small drawing", size(w, h) + " focus " + std::to_string(focus), w, h, {}};
                Recorder canvas(d);
                mirror::TextLog log;
                mirror::MirrorScene scene(canvas, log);
                // The parabola comes first, then the ray, then the paint, as in addScenes. If one
                // of them throws, the calls recorded so far are still pushed below as a complete
                // case.
                try {
                    scene.DrawParabola(focus, false);
                    scene.addRay(h / 3);
                    scene.paint(focus, mirror::DrawOptions{1, true, false});
                } catch (const mirror::FloatError&) {
                    // What was drawn before the fault stays, in both.
                }
                out.push_back(std::move(d));
            }
        }
    }
}

// Random coordinates within ±2^27: near the 40 x 30 surface, far away, and
// long segments through a point of the surface.
void addRandomLinesAndRectangles(std::vector<Drawing>& out)
{
    // All loops in this function share this generator, so an extra draw in one of them changes
    // every random case after it.
    std::mt19937 random(20240613);
    constexpr std::int32_t limit = 1 << 27;
    std::uniform_int_distribution<std::int32_t> near(-60, 100);
    std::uniform_int_distribution<std::int32_t> far(-limit, limit);
    // A third of the limit leaves room for the extension below: (39 + 44739242) / 4 * 8 + 39 =
    // 89478599, still under 2^27 = 134217728.
    std::uniform_int_distribution<std::int32_t> third(-limit / 3, limit / 3);
    std::uniform_int_distribution<std::int32_t> insideX(0, 39);
    std::uniform_int_distribution<std::int32_t> insideY(0, 29);
    std::uniform_int_distribution<std::int32_t> scale(1, 8);
    std::uniform_int_distribution<int> kind(0, 2);
    const auto point = [&](int k) {
        return k == 0 ? std::pair{near(random), near(random)} : std::pair{far(random), far(random)};
    };
    for (int n = 0; n < 1500; ++n) {
        Drawing d{"line", "", 40, 30, {}};
        const int k = kind(random);
        std::pair<std::int32_t, std::int32_t> a = point(k);
        std::pair<std::int32_t, std::int32_t> b = point(k);
        // Kind 2 replaces both points. The far points already drawn for it are thrown away but
        // have advanced the generator.
        if (k == 2) {
            a = {third(random), third(random)};
            const std::int32_t cx = insideX(random);
            const std::int32_t cy = insideY(random);
            const std::int32_t s = scale(random);
            // Continues from a through the surface point c by s quarters of the distance between
            // them. With a = (-100, -50), c = (20, 10) and s = 4, b is (140, 70). Dividing before
            // multiplying keeps the product small, and the lost remainder shifts the line only
            // slightly off c.
            b = {cx + (cx - a.first) / 4 * s, cy + (cy - a.second) / 4 * s};
        }
        d.label = boxText(a.first, a.second, b.first, b.second);
        d.calls.push_back({Call::MoveTo, a.first, a.second});
        d.calls.push_back({Call::LineTo, b.first, b.second});
        out.push_back(std::move(d));
    }
    // Polylines: each segment starts where the last one ended.
    for (int n = 0; n < 200; ++n) {
        Drawing d{"polyline", std::to_string(n), 40, 30, {}};
        d.calls.push_back({Call::Pen, rgb(n % 2 == 0 ? clBlue : clRed)});
        d.calls.push_back({Call::MoveTo, near(random), near(random)});
        for (int i = 0; i < 8; ++i) {
            d.calls.push_back({Call::LineTo, near(random), near(random)});
        }
        out.push_back(std::move(d));
    }
    std::uniform_int_distribution<std::int32_t> small(-8, 48);
    for (int n = 0; n < 1500; ++n) {
        const int k = kind(random);
        std::int32_t c[4];
        for (std::int32_t& v : c) {
            // Kind 0 keeps all four edges near the surface, kind 1 sends all of them far away, and
            // kind 2 decides for each edge, which gives boxes with some edges in view. Nothing
            // sorts the edges, so swapped corners occur.
            v = k == 0 ? small(random) : k == 1 ? far(random) : (random() % 2 == 0 ? small(random) : far(random));
        }
        Drawing d =
            shape("rectangle", boxText(c[0], c[1], c[2], c[3]), 40, 30, Call::Rectangle, c[0], c[1], c[2], c[3]);
        // Goes in front of the brush call that shape() made, so the outline is blue around a red
        // fill.
        d.calls.insert(d.calls.begin(), {Call::Pen, rgb(clBlue)});
        out.push_back(std::move(d));
    }
    for (std::int32_t w = 0; w <= 8; ++w) {
        for (std::int32_t h = 0; h <= 8; ++h) {
            out.push_back(shape("rectangle box", size(w, h), 12, 12, Call::Rectangle, 2, 2, 2 + w, 2 + h));
            out.push_back(shape("rectangle box", size(w, h) + " swapped", 12, 12, Call::Rectangle, 2 + w, 2 + h, 2, 2));
        }
    }
}

// Ellipses of random boxes up to 120 across, no more than three times as
// tall as wide or as wide as tall, each overlapping a 40 x 30 surface.
void addRandomEllipses(std::vector<Drawing>& out)
{
    std::mt19937 random(777);
    std::uniform_int_distribution<std::int32_t> extent(0, 120);
    // n advances only for an accepted box, so rejected sizes do not reduce the 600 cases.
    for (int n = 0; n < 600;) {
        const std::int32_t w = extent(random);
        const std::int32_t h = extent(random);
        // The + 2 admits very thin boxes: 2 x 0 passes, 3 x 0 does not.
        if (w > 3 * h + 2 || h > 3 * w + 2) {
            continue;
        }
        const std::int32_t l = std::uniform_int_distribution<std::int32_t>(-w, 40)(random);
        const std::int32_t t = std::uniform_int_distribution<std::int32_t>(-h, 30)(random);
        out.push_back(shape("ellipse random", boxText(l, t, l + w, t + h), 40, 30, Call::Ellipse, l, t, l + w, t + h));
        ++n;
    }
}

// Ellipses from 100 to 30000 pixels across (log-uniform) whose curve passes
// through the middle of a 40 x 30 surface at a random angle.
void addLargeEllipses(std::vector<Drawing>& out)
{
    std::mt19937 random(31337);
    // Drawing the logarithm evenly makes sizes from 100 to 1000 as likely as those from 1000 to
    // 10000; a plain even draw would give almost only huge ellipses.
    std::uniform_real_distribution<double> logExtent(std::log(100.0), std::log(30000.0));
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    for (int n = 0; n < 300; ++n) {
        const auto w = static_cast<std::int32_t>(std::exp(logExtent(random)));
        const auto h = static_cast<std::int32_t>(std::exp(logExtent(random)));
        const double theta = angle(random);
        // Solves for the left edge that puts the curve's point at angle theta on x = 20; the next
        // line does the same for y = 15. With w = h = 101 and theta = 0, l = 20 - 50 * 2 = -80 and
        // t = 15 - 50 = -35, so the rightmost pixel, l + 100, is at 20 and the middle row at 15.
        const auto l = static_cast<std::int32_t>(std::lround(20.0 - (w - 1) / 2.0 * (1 + std::cos(theta))));
        const auto t = static_cast<std::int32_t>(std::lround(15.0 - (h - 1) / 2.0 * (1 + std::sin(theta))));
        out.push_back(shape("ellipse large", boxText(l, t, l + w, t + h), 40, 30, Call::Ellipse, l, t, l + w, t + h));
    }
}

// The program's default 601 x 409 drawing with rays, as the paint pass draws it.
void addScenes(std::vector<Drawing>& out)
{
    for (const std::int32_t focus : {1, 2, 18, 64, 96}) {
        for (const bool tangent : {true, false}) {
            Drawing d{"scene", "focus " + std::to_string(focus) + (tangent ? " with tangents" : ""), 601, 409, {}};
            Recorder canvas(d);
            mirror::TextLog log;
            mirror::MirrorScene scene(canvas, log);
            // Nothing is caught here, unlike in the tiny drawings, so a FloatError would end
            // allDrawings.
            scene.DrawParabola(focus, false);
            for (const std::int32_t y : {20, 90, 150, 200, 260, 330, 400}) {
                scene.addRay(y);
            }
            scene.paint(focus, mirror::DrawOptions{1, tangent, false});
            out.push_back(std::move(d));
        }
    }
}

}  // namespace

// The order of the groups is also the order of the dumps that a script asks for, so results can be
// matched to drawings by position.
std::vector<Drawing> allDrawings()
{
    std::vector<Drawing> drawings;
    addEllipseBoxes(drawings);
    addFocusDots(drawings);
    addRandomLinesAndRectangles(drawings);
    addRandomEllipses(drawings);
    addLargeEllipses(drawings);
    addScenes(drawings);
    return drawings;
}

// Writes one command per line. A drawing starts with a # line naming it and its surface size, and
// ends with dump. Colours are six hexadecimal digits, coordinates are decimal.
void writeScript(std::ostream& out, const std::vector<Drawing>& drawings)
{
    // The longest line is an ellipse with four 11-character numbers: 8 + 44 + 3 spaces, a newline
    // and the terminator make 57 bytes.
    char line[96];
    for (const Drawing& d : drawings) {
        out << "# " << d.group << ": " << d.label << '\n';
        out << "surface " << d.width << ' ' << d.height << '\n';
        for (const Call& c : d.calls) {
            switch (c.kind) {
            case Call::Pen:
                std::snprintf(line, sizeof line, "pen %06X\n", static_cast<unsigned>(c.a));
                break;
            case Call::Brush:
                std::snprintf(line, sizeof line, "brush %06X\n", static_cast<unsigned>(c.a));
                break;
            case Call::Rectangle:
                std::snprintf(line, sizeof line, "rect %d %d %d %d\n", c.a, c.b, c.c, c.d);
                break;
            case Call::Ellipse:
                std::snprintf(line, sizeof line, "ellipse %d %d %d %d\n", c.a, c.b, c.c, c.d);
                break;
            case Call::MoveTo:
                std::snprintf(line, sizeof line, "move %d %d\n", c.a, c.b);
                break;
            case Call::LineTo:
                std::snprintf(line, sizeof line, "line %d %d\n", c.a, c.b);
                break;
            }
            out << line;
        }
        out << "dump\n";
    }
}

// Sends the calls to the canvas in recorded order. It sets no starting colours and does not check
// the size, so the canvas must match the drawing's width and height.
void replay(const Drawing& drawing, mirror::Canvas& canvas)
{
    for (const Call& c : drawing.calls) {
        switch (c.kind) {
        case Call::Pen:
            canvas.setPenColor(0xFF000000u | static_cast<Color>(c.a));
            break;
        case Call::Brush:
            canvas.setBrushColor(0xFF000000u | static_cast<Color>(c.a));
            break;
        case Call::Rectangle:
            canvas.rectangle(c.a, c.b, c.c, c.d);
            break;
        case Call::Ellipse:
            canvas.ellipse(c.a, c.b, c.c, c.d);
            break;
        case Call::MoveTo:
            canvas.moveTo(c.a, c.b);
            break;
        case Call::LineTo:
            canvas.lineTo(c.a, c.b);
            break;
        }
    }
}

// Tells whether the drawing holds exactly one drawing call and that call is of the given kind;
// pen, brush and move calls are ignored. A polyline fails because its eight lines are counted. The
// box is meaningful only on true, since it may have been written before a later call makes the
// answer false.
bool singleShape(const Drawing& drawing, Call::Kind kind, Box& box)
{
    int found = 0;
    for (const Call& c : drawing.calls) {
        if (c.kind == Call::Rectangle || c.kind == Call::Ellipse || c.kind == Call::LineTo) {
            if (c.kind != kind) {
                return false;
            }
            // For a LineTo only the first two fields carry coordinates, the end point; the start
            // is in the MoveTo before it.
            box = {c.a, c.b, c.c, c.d};
            ++found;
        }
    }
    return found == 1;
}

}  // namespace gdiref
