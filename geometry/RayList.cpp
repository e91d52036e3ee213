#include "RayList.h"

#include <algorithm>
#include <new>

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
        // 10, 20, 30, ... When the doubled storage finds no memory, exactly
        // 10 more points are tried. A reserve that fails changes nothing, and
        // the resize within the reserved storage cannot fail: an append that
        // throws std::bad_alloc leaves the list as it was.
        const std::size_t grown = rayPoints.size() + growth;
        if (grown > rayPoints.capacity()) {
            try {
                rayPoints.reserve(std::max(rayPoints.capacity() * 2, grown));
            } catch (const std::bad_alloc&) {
                rayPoints.reserve(grown);
            }
        }
        rayPoints.resize(grown);
    }
    rayPoints[index] = point;
    ++rayCount;
}

}  // namespace mirror
