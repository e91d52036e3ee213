#pragma once

#include <cstdint>

namespace mirror {

// The mirror X = a*Y^2 + b*Y + c, in vertex form X = h - (Y - k)^2 / (4*focus):
// vertex (h, k), focus (h - focus, k), axis on row k. All in pixels.
struct ParabolaModel {
    std::int32_t h = 0;
    std::int32_t k = 0;
    std::int32_t focus = 0;
    double a = 0;
    double b = 0;
    double c = 0;

    // Stores h, k and focus, then a, b and c, for a drawing of the given
    // size. A focal length of 0 raises EZeroDivide while computing a, leaving
    // a, b and c as they were.
    void recompute(std::int32_t drawingWidth, std::int32_t drawingHeight, std::int32_t focalLength);

    // round(((y*a)*y + y*b) + c) in extended precision, low 32 bits.
    std::int32_t mirrorColumn(std::int32_t y) const;
};

}  // namespace mirror
