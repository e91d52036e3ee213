#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Canvas.h"

namespace mirror {

// A Canvas that rasterises into a 32-bit pixel buffer (row-major,
// width * height pixels, 0xFFRRGGBB), with the Windows drawing rules of
// Canvas. A new or resized surface is white; the pen starts black, the brush
// white, the current position (0, 0).
class RasterCanvas final : public Canvas {
public:
    RasterCanvas(std::int32_t width, std::int32_t height);

    // Changes the surface size; the pixels become white, pen, brush and
    // current position are kept.
    void resize(std::int32_t width, std::int32_t height);

    const std::uint32_t* pixels() const { return buffer.data(); }
    std::uint32_t* pixels() { return buffer.data(); }
    Color pixel(std::int32_t x, std::int32_t y) const;

    std::int32_t width() const override { return surfaceWidth; }
    std::int32_t height() const override { return surfaceHeight; }

    void rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
    void ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;

protected:
    void line(Point from, Point to) override;

private:
    // Paints columns from..to (inclusive) of row y, clipped to the surface.
    void fillSpan(std::int64_t y, std::int64_t from, std::int64_t to, Color color);

    // A rectangle or ellipse box with its corners in order (as GDI orders
    // them), and the rows rowFrom .. rowTo-1 of it that lie on the surface.
    struct Box {
        std::int64_t l, t, r, b;
        std::int64_t rowFrom, rowTo;
    };
    // Nothing when the box is empty or misses the surface.
    std::optional<Box> visibleBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) const;

    std::int32_t surfaceWidth = 0;
    std::int32_t surfaceHeight = 0;
    std::vector<std::uint32_t> buffer;
};

}  // namespace mirror
