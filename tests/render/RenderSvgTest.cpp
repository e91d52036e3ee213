/*
 * Checks the SVG that the renderer program writes against the drawing the same input gives inside
 * the test. For each case the program runs in its own RunFolder and svgShapes() turns its file
 * into Shape values, while a MirrorSession with the same focal length and rows paints on a
 * ShapeCanvas, which notes the Shape each call should become. The two lists must agree in order,
 * numbers and colours. Both sides build the colour text separately, so its "pen/brush" form has to
 * stay the same in svgShapes() and ShapeCanvas.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "MirrorSession.h"
#include "RenderRun.h"
#include "TextLog.h"

using namespace mirror;

// The SVG holds the drawing's operations as the core's own paint records them.
namespace {

struct Shape {
    std::string what;
    std::vector<double> numbers;
    std::string colours;

    // Numbers are compared exactly, without a tolerance. The recorded ones are whole or end in .5,
    // which a double holds exactly.
    friend bool operator==(const Shape&, const Shape&) = default;
};

std::ostream& operator<<(std::ostream& out, const Shape& s)
{
    out << s.what;
    for (const double n : s.numbers)
        out << ' ' << n;
    return out << ' ' << s.colours;
}

std::string hexColour(Color c)
{
    // Room for '#', six digits and the final null; the mask keeps the number from needing more
    // than six.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(c & 0xFFFFFFu));
    return text;
}

// The rectangles, ellipses and lines of the SVG, after its background.
std::vector<Shape> svgShapes(const std::string& svg)
{
    std::vector<Shape> shapes;
    const std::regex element(R"(<(rect|ellipse|line)\s([^>]*)/>)");
    // The delimiter "re" is needed because the pattern itself contains )", which would end a plain
    // raw string.
    const std::regex attribute(R"re((\w+)="([^"]*)")re");
    bool background = true;
    for (auto e = std::sregex_iterator(svg.begin(), svg.end(), element); e != std::sregex_iterator(); ++e) {
        std::map<std::string, std::string> a;
        // A named copy, since the iterators of the inner loop point into this string and it must
        // outlive them.
        const std::string attributes = (*e)[2];
        for (auto m = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
             m != std::sregex_iterator(); ++m)
            a[(*m)[1]] = (*m)[2];
        const std::string what = (*e)[1];
        // Matches come in document order, so the first element is dropped as the background
        // whatever its attributes are.
        if (background) {
            background = false;
            continue;
        }
        Shape s{what, {}, {}};
        const auto numbers = [&](std::initializer_list<const char*> names) {
            // A missing attribute reads as an empty string, on which std::stod throws, so a shape
            // without a coordinate fails the test.
            for (const char* n : names)
                s.numbers.push_back(std::stod(a[n]));
        };
        if (what == "rect")
            numbers({"x", "y", "width", "height"});
        else if (what == "ellipse")
            numbers({"cx", "cy", "rx", "ry"});
        else
            numbers({"x1", "y1", "x2", "y2"});
        s.colours = what == "line" ? a["stroke"] : a["stroke"] + "/" + a["fill"];
        shapes.push_back(s);
    }
    return shapes;
}

// A canvas that only records, with the same calls a paint makes: the shapes
// each call should appear as in the SVG, from the last whole-surface box on.
class ShapeCanvas final : public Canvas {
public:
    ShapeCanvas(std::int32_t width, std::int32_t height) : w(width), h(height) { }
    std::vector<Shape> shapes;

    std::int32_t width() const override { return w; }
    std::int32_t height() const override { return h; }
    void rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override
    {
        // A box over the whole surface hides what was drawn before it, so recording starts again
        // there. On 601 by 409, the box 0,0 601,409 clears the list and is then kept as x 0.5, y
        // 0.5, width 600, height 408.
        if (l <= 0 && t <= 0 && r >= w && b >= h)
            shapes.clear();
        shapes.push_back({"rect",
                          {l + 0.5, t + 0.5, r - l - 1.0, b - t - 1.0},
                          hexColour(penColor()) + "/" + hexColour(brushColor())});
    }
    void ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override
    {
        // Right and bottom are exclusive: 96 to 105 covers nine pixels, which gives the centre
        // 100.5 and the radius 4 between the outer pixel centres.
        shapes.push_back({"ellipse",
                          {(l + r) / 2.0, (t + b) / 2.0, (r - l - 1) / 2.0, (b - t - 1) / 2.0},
                          hexColour(penColor()) + "/" + hexColour(brushColor())});
    }

protected:
    void line(Point from, Point to) override
    {
        // A line that ends where it starts adds no shape.
        if (from != to)
            shapes.push_back({"line", {from.x + 0.5, from.y + 0.5, to.x + 0.5, to.y + 0.5}, hexColour(penColor())});
    }

private:
    std::int32_t w, h;
};

struct SvgCase {
    std::vector<std::string> options;
    std::int32_t width, height, focal;
    std::vector<std::int32_t> rows;
    DrawOptions draw;
};

// The lines, the focus dot and the frame of the SVG are the paint's own
// operations at pixel centres, also for a paint that fails half way.
TEST(RenderProgram, SvgHoldsTheDrawingsOperations)
{
    const SvgCase cases[] = {
        {{"--focal", "100", "--rays", "50,100,150"}, 601, 409, 100, {50, 100, 150}, DrawOptions{}},
        {{"--size", "300x200", "--focal", "30", "--rays", "-5,20,199,250", "--incoming-only"},
         300,
         200,
         30,
         {-5, 20, 199, 250},
         DrawOptions{0, true, true}},
        {{"--focal", "64", "--rays", "10,204,300"}, 601, 409, 64, {10, 204, 300}, DrawOptions{}},
    };
    for (const SvgCase& c : cases) {
        SCOPED_TRACE(c.focal);
        RunFolder folder;
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--svg", "m.svg"});
        // The exit status is not looked at here. Without an m.svg the text read below is empty and
        // the searches in it fail.
        folder.run(arguments);
        const std::string svg = readWholeFile(folder / "m.svg");
        const std::string size = "width=\"" + std::to_string(c.width) + "\" height=\"" + std::to_string(c.height)
            + "\" viewBox=\"0 0 " + std::to_string(c.width) + " " + std::to_string(c.height) + "\"";
        EXPECT_NE(svg.find(size), std::string::npos);
        // The part of size before viewBox is reused, e.g. width="300" height="200".
        EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" " + size.substr(0, size.find(" viewBox")) + " fill=\"#ffffff\"/>"),
                  std::string::npos)
            << "the white background";

        ShapeCanvas canvas(c.width, c.height);
        TextLog log;
        MirrorSession session(canvas, log);
        session.setOptions(c.draw);
        session.setFocalLength(c.focal);
        session.activate();
        for (const std::int32_t row : c.rows)
            session.click(row);
        session.paint();
        const std::vector<Shape> shapes = svgShapes(svg);
        // Keeps two empty or nearly empty lists from passing as equal.
        ASSERT_GT(shapes.size(), 3u);
        EXPECT_EQ(shapes, canvas.shapes);
    }
}

}  // namespace
