#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Canvas.h"

namespace mirror::bench {

// A Canvas that draws nothing: it records, by the drawing rules of Canvas,
// every pixel store a RasterCanvas of the same size makes for the same
// calls, in order, as spans of stores a constant step apart. replay() makes
// those stores and nothing else, the floor of what a pass's drawing costs.
class PixelSpans final : public Canvas {
public:
    PixelSpans(std::int32_t width, std::int32_t height);

    // Forgets the recorded stores; pen, brush and position stay.
    void clear();
    // Makes the recorded stores into a buffer of width * height pixels.
    void replay(std::uint32_t* pixels) const;

    std::int64_t stores() const { return storeCount; }
    std::size_t spanCount() const { return spans.size(); }

    std::int32_t width() const override { return surfaceWidth; }
    std::int32_t height() const override { return surfaceHeight; }

    void rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
    void ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;

protected:
    void line(Point from, Point to) override;

private:
    // count stores from buffer index start on, step indexes apart.
    struct Span {
        std::uint32_t start;
        std::uint16_t count;
        std::int16_t step;
    };
    // The spans before index end store color.
    struct Paint {
        std::size_t end;
        Color color;
    };

    void store(std::int64_t index, Color color);
    // Columns from..to (inclusive) of row y, clipped to the surface.
    void row(std::int64_t y, std::int64_t from, std::int64_t to, Color color);

    std::int32_t surfaceWidth;
    std::int32_t surfaceHeight;
    std::vector<Span> spans;
    std::vector<Paint> paints;
    std::int64_t storeCount = 0;
};

}  // namespace mirror::bench
