#pragma once

#include <cstdint>
#include <vector>

#include "Color.h"
#include "Point.h"
#include "support/ForwardingCanvas.h"

namespace fuzzing {

// The picture that a list of drawing calls must give, worked out pixel by
// pixel from the drawing rules, for checking RasterCanvas against. Lines and
// rectangles give exact pixels. An ellipse only bounds its pixels: inside
// its box each may keep its colour or take the pen or the brush, and nothing
// outside the box changes.
class ReferenceRaster {
public:
    void reset(std::int32_t width, std::int32_t height);
    void apply(const mirror::testsupport::CanvasCall& call);

    // Fails on the first pixel of the surface that the calls cannot have given.
    void compare(const std::uint32_t* pixels) const;

private:
    void set(std::int64_t x, std::int64_t y, mirror::Color color);
    void line(mirror::Point from, mirror::Point to, mirror::Color color);

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<mirror::Color> exact;
    // Per pixel, 0 when exact holds it, else the set of colours it may hold.
    std::vector<std::uint8_t> allowed;
    mirror::Point position;
};

}  // namespace fuzzing
