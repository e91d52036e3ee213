#pragma once

#include <cstdint>
#include <vector>

#include "Canvas.h"
#include "DrawOperation.h"
#include "RasterCanvas.h"

namespace mirror {

// A Canvas that draws into a RasterCanvas and remembers the operations that
// make up the picture now on it, so that the same picture can be written as
// vector shapes; the raster draws with this canvas's pen and brush.
// Operations that a later one paints over entirely (a box that covers the
// whole surface) or that a resize wipes out are forgotten.
class RecordingRaster final : public Canvas {
public:
    RecordingRaster(std::int32_t width, std::int32_t height);

    void resize(std::int32_t width, std::int32_t height);

    const RasterCanvas& raster() const { return canvas; }
    const std::vector<DrawOperation>& operations() const { return recorded; }

    std::int32_t width() const override { return canvas.width(); }
    std::int32_t height() const override { return canvas.height(); }

    void rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
    void ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;

protected:
    void line(Point from, Point to) override;

private:
    void record(DrawOperation::Kind kind, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

    RasterCanvas canvas;
    std::vector<DrawOperation> recorded;
};

}  // namespace mirror
