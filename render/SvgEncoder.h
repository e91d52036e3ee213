#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DrawOperation.h"

namespace mirror {

// A drawing as an SVG image of its operations: the white background, then
// each rectangle, ellipse and line in the order drawn, in the pen and brush
// colours of the canvas. Coordinates are pixel centres (x + 0.5, y + 0.5), so
// a 1-pixel stroke covers the pixels the raster paints and the image stays
// sharp at any scale; the image has the drawing's size in pixels.
class SvgEncoder {
public:
    static std::string encode(std::int32_t width, std::int32_t height, const std::vector<DrawOperation>& operations);
};

}  // namespace mirror
