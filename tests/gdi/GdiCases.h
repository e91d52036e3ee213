#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "Canvas.h"

// The drawings that the GDI reference (gdi_draw under Wine) and RasterCanvas
// both draw: each a white surface, a sequence of calls and the pixels after
// them.
namespace gdiref {

struct Call {
    enum Kind { Pen, Brush, Rectangle, Ellipse, MoveTo, LineTo } kind;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    std::int32_t d = 0;
};

struct Drawing {
    std::string group;
    std::string label;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<Call> calls;
};

// Every drawing of the reference run, in a fixed order (random cases from
// fixed seeds).
std::vector<Drawing> allDrawings();

// The script that gdi_draw reads: a comment naming each drawing, its surface,
// its calls and a dump.
void writeScript(std::ostream& out, const std::vector<Drawing>& drawings);

// Makes the calls of a drawing on a canvas that starts like gdi_draw's
// surface: white, black pen, white brush, position (0, 0).
void replay(const Drawing& drawing, mirror::Canvas& canvas);

// The single ellipse or rectangle box of a one-shape drawing, as called.
struct Box {
    std::int32_t left, top, right, bottom;
};
bool singleShape(const Drawing& drawing, Call::Kind kind, Box& box);

}  // namespace gdiref
