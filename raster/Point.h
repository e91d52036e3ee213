#pragma once

#include <cstdint>

namespace mirror {

// A pixel position in drawing coordinates: x to the right, y downward.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace mirror
