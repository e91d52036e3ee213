/*
 * Builds one line of text with separate wording for zero and one; negative counts read as plural.
 */
#include "DrawingName.h"

namespace mirror {

std::string drawingName(std::int32_t focalLength, std::int32_t rays)
{
    const std::string count = rays == 0 ? "no rays" : rays == 1 ? "1 ray" : std::to_string(rays) + " rays";
    return "Mirror drawing, focal length " + std::to_string(focalLength) + ", " + count;
}

}  // namespace mirror
