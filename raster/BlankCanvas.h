#pragma once

#include <cstdint>

#include "Canvas.h"

namespace mirror {

// A Canvas that draws nothing, for a pass that is run for its log alone. It
// has the size, pen, brush and current position of the canvas it stands in
// for, and they change as that canvas's would.
class BlankCanvas final : public Canvas {
public:
    explicit BlankCanvas(const Canvas& like) : w(like.width()), h(like.height()) { setState(like.state()); }

    std::int32_t width() const override { return w; }
    std::int32_t height() const override { return h; }

    void rectangle(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { }
    void ellipse(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { }

protected:
    void line(Point, Point) override { }

private:
    std::int32_t w;
    std::int32_t h;
};

}  // namespace mirror
