#pragma once

#include <cstdint>
#include <string>

namespace mirror {

// The drawing's name for a screen reader, which says what the last paint
// drew: "Mirror drawing, focal length 100, no rays", "..., 1 ray",
// "..., 3 rays".
std::string drawingName(std::int32_t focalLength, std::int32_t rays);

}  // namespace mirror
