#pragma once

#include <cstdint>

#include "Color.h"
#include "Point.h"

namespace mirror {

// The drawing surface of the mirror picture. Its pen colour, brush colour
// and current position persist from one paint pass to the next.
//
// The rules are those of the classic Windows GDI calls:
//  - rectangle(l, t, r, b) and ellipse(l, t, r, b) cover columns l..r-1 and
//    rows t..b-1; the shape is filled with the brush and outlined with a
//    1-pixel pen; the ellipse's curve runs through the centres of the box's
//    border pixels (it measures r - l - 1 by b - t - 1); a 1 x 1 box draws
//    nothing;
//  - moveTo sets the current position without drawing;
//  - lineTo draws from the current position to (x, y) with the pen, leaves
//    out the end pixel and makes (x, y) the current position.
// Coordinates may be any 32-bit values; what falls outside the surface is
// clipped.
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual std::int32_t width() const = 0;
    virtual std::int32_t height() const = 0;

    virtual void setPenColor(Color color) = 0;
    virtual Color penColor() const = 0;
    virtual void setBrushColor(Color color) = 0;
    virtual Color brushColor() const = 0;
    virtual Point penPos() const = 0;

    virtual void rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
    virtual void ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
    virtual void moveTo(std::int32_t x, std::int32_t y) = 0;
    virtual void lineTo(std::int32_t x, std::int32_t y) = 0;
};

}  // namespace mirror
