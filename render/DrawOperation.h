#pragma once

#include <cstdint>

#include "Color.h"

namespace mirror {

// One drawing call as the canvas received it, with the colours in force.
// A line runs from (x1, y1), the current position, to (x2, y2); a rectangle
// or ellipse has its box in (x1, y1) - (x2, y2) as the caller passed it.
struct DrawOperation {
    enum class Kind { Rectangle, Ellipse, Line };

    Kind kind = Kind::Line;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
    Color pen = clBlack;
    Color brush = clWhite;
};

}  // namespace mirror
