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
//
// The pen, the brush and the position are plain state kept here; a surface
// implements only the drawing. A drawing call that throws leaves the state
// as it was.
class Canvas {
public:
    struct State {
        Color pen = clBlack;
        Color brush = clWhite;
        Point position;
    };

    virtual ~Canvas() = default;

    virtual std::int32_t width() const = 0;
    virtual std::int32_t height() const = 0;

    void setPenColor(Color color) { current.pen = color; }
    Color penColor() const { return current.pen; }
    void setBrushColor(Color color) { current.brush = color; }
    Color brushColor() const { return current.brush; }
    Point penPos() const { return current.position; }
    // For a canvas that draws through another one or stands in for it.
    const State& state() const { return current; }
    void setState(const State& state) { current = state; }

    virtual void rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
    virtual void ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
    void moveTo(std::int32_t x, std::int32_t y)
    {
        movedTo({x, y});
        current.position = {x, y};
    }
    void lineTo(std::int32_t x, std::int32_t y)
    {
        line(current.position, {x, y});
        current.position = {x, y};
    }

protected:
    // lineTo's drawing: from `from` to `to` in the pen colour, without the
    // end pixel.
    virtual void line(Point from, Point to) = 0;
    // A move draws nothing; a canvas that records its calls sees it here.
    virtual void movedTo(Point) { }

private:
    State current;
};

}  // namespace mirror
