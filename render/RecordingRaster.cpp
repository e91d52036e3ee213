/*
 * Draws each shape into an inner raster and then appends it to a list, so that pixels and shapes
 * describe the same picture, and before each shape copies this canvas's state into the raster,
 * which is a separate canvas with its own pen and brush.
 */
#include "RecordingRaster.h"

#include <algorithm>

namespace mirror {

RecordingRaster::RecordingRaster(std::int32_t width, std::int32_t height) : canvas(width, height) { }

void RecordingRaster::resize(std::int32_t width, std::int32_t height)
{
    canvas.resize(width, height);
    recorded.clear();
}

// A rectangle is filled and outlined over its whole box, so one that covers
// the surface hides everything drawn before it (every paint starts so).
void RecordingRaster::rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    canvas.setState(state());
    canvas.rectangle(left, top, right, bottom);
    const bool coversSurface = std::min(left, right) <= 0 && std::min(top, bottom) <= 0
        && std::max(left, right) >= canvas.width() && std::max(top, bottom) >= canvas.height();
    // Clearing comes before record, so the covering rectangle itself stays as the first entry: at
    // 601 x 409, (0, 0, 601, 409) empties the list and (1, 0, 601, 409) does not.
    if (coversSurface)
        recorded.clear();
    record(DrawOperation::Kind::Rectangle, left, top, right, bottom);
}

void RecordingRaster::ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    canvas.setState(state());
    canvas.ellipse(left, top, right, bottom);
    record(DrawOperation::Kind::Ellipse, left, top, right, bottom);
}

void RecordingRaster::line(Point from, Point to)
{
    canvas.setState(state());
    // lineTo is given no start, so the raster's pen must already stand at from.
    canvas.lineTo(to.x, to.y);
    record(DrawOperation::Kind::Line, from.x, from.y, to.x, to.y);
}

void RecordingRaster::record(DrawOperation::Kind kind, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                             std::int32_t y2)
{
    recorded.push_back(DrawOperation{kind, x1, y1, x2, y2, penColor(), brushColor()});
}

}  // namespace mirror
