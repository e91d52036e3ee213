#pragma once

#include <cstdint>

namespace mirror {

// 0xAARRGGBB with the alpha byte always 0xFF, so a pixel buffer of these
// values can be shown directly as a 32-bit RGB image.
using Color = std::uint32_t;

inline constexpr Color clWhite = 0xFFFFFFFFu;
inline constexpr Color clBlack = 0xFF000000u;
inline constexpr Color clRed = 0xFFFF0000u;
inline constexpr Color clBlue = 0xFF0000FFu;

}  // namespace mirror
