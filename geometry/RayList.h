#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Point.h"

namespace mirror {

// The clicked rays: rayPoints is the storage (its size is the capacity),
// rayCount the number of valid entries at its start. The capacity only
// changes by reset (to 10) and by growth of 10 when an append finds it full.
class RayList {
public:
    static constexpr std::size_t growth = 10;

    void reset();  // storage of exactly 10 points, no rays
    void clear();  // no rays, storage kept
    void append(Point point);  // grows by 10 when full; all or nothing

    std::int32_t count() const { return rayCount; }
    std::size_t capacity() const { return rayPoints.size(); }
    const Point& operator[](std::size_t i) const { return rayPoints[i]; }
    const std::vector<Point>& storage() const { return rayPoints; }

private:
    std::vector<Point> rayPoints;
    std::int32_t rayCount = 0;
};

}  // namespace mirror
