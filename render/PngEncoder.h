#pragma once

#include <string>

#include "RasterCanvas.h"

namespace mirror {

// The raster as a PNG file: 8-bit RGB, the alpha byte of the pixels left out.
class PngEncoder {
public:
    // The bytes of the file; throws std::runtime_error if libpng fails.
    static std::string encode(const RasterCanvas& raster);
};

}  // namespace mirror
