#include "ParabolaModel.h"

#include "Extended.h"
#include "Wrap32.h"

namespace mirror {

using ext::Extended;

void ParabolaModel::recompute(std::int32_t drawingWidth, std::int32_t drawingHeight, std::int32_t focalLength)
{
    h = wrap32::sub(drawingWidth, 10);
    k = drawingHeight / 2;
    focus = focalLength;

    const Extended four = ext::mul(4, focus);
    const Extended two = ext::mul(2, focus);
    // a = -1 / (4 focus), b = k / (2 focus), c = h - (k*k) / (4 focus); the
    // quotient of c stays extended and only the difference is rounded.
    a = ext::toDouble(ext::div(-1, four));
    b = ext::toDouble(ext::div(k, two));
    c = ext::toDouble(ext::sub(h, ext::div(wrap32::mul(k, k), four)));
}

std::int32_t ParabolaModel::mirrorColumn(std::int32_t y) const
{
    const Extended square = ext::mul(ext::mul(y, a), y);
    const Extended linear = ext::mul(y, b);
    return ext::roundPixel(ext::add(ext::add(square, linear), c));
}

}  // namespace mirror
