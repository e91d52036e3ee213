#include "RayList.h"

#include <algorithm>

namespace mirror {

void RayList::reset()
{
    rayPoints.assign(growth, Point{});
    rayPoints.shrink_to_fit();
    rayCount = 0;
}

void RayList::clear() { rayCount = 0; }

void RayList::append(Point point)
{
    const auto index = static_cast<std::size_t>(rayCount);
    if (index >= rayPoints.size()) {
        // Grow by 10 points; reserve geometrically underneath so that a long
        // run of clicks costs linear time while the capacity still reads
        // 10, 20, 30, ...
        if (rayPoints.size() + growth > rayPoints.capacity())
            rayPoints.reserve(std::max(rayPoints.capacity() * 2, rayPoints.size() + growth));
        rayPoints.resize(rayPoints.size() + growth);
    }
    rayPoints[index] = point;
    ++rayCount;
}

}  // namespace mirror
