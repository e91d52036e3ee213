#pragma once

#include <cstdint>

#include "Canvas.h"

namespace mirror {

// A Canvas that draws nothing, for a pass that is run for its log alone. It
// has the size, pen, brush and current position of the canvas it stands in
// for, and they change as that canvas's would: only moveTo and lineTo move
// the position.
class BlankCanvas final : public Canvas {
public:
    explicit BlankCanvas(const Canvas& like)
        : w(like.width()), h(like.height()), pen(like.penColor()), brush(like.brushColor()), position(like.penPos())
    {
    }

    std::int32_t width() const override { return w; }
    std::int32_t height() const override { return h; }

    void setPenColor(Color color) override { pen = color; }
    Color penColor() const override { return pen; }
    void setBrushColor(Color color) override { brush = color; }
    Color brushColor() const override { return brush; }
    Point penPos() const override { return position; }

    void rectangle(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { }
    void ellipse(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { }
    void moveTo(std::int32_t x, std::int32_t y) override { position = {x, y}; }
    void lineTo(std::int32_t x, std::int32_t y) override { position = {x, y}; }

private:
    std::int32_t w;
    std::int32_t h;
    Color pen;
    Color brush;
    Point position;
};

}  // namespace mirror
