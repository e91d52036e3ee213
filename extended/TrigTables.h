#pragma once

#include <array>
#include <cstdint>

// Constants of the correctly rounded arctan and tangent, written by
// scripts/trig-tables.py (mpmath).
namespace mirror::soft::trig {

// 256-bit fixed point, value * 2^254, least significant limb first.
using Limbs = std::array<std::uint64_t, 4>;

// arctanDigits[k - 1][j] = atan(j / 16^k), k = 1..8, j = 0..16.
extern const Limbs arctanDigits[8][17];
extern const Limbs halfPi;

// 128-bit fixed point, value * 2^126 rounded to nearest, least significant
// limb first.
using Step = std::array<std::uint64_t, 2>;

// arctanSteps[j] = atan(j / 1024), j = 0..1024; tanSteps[j] = tan(j / 1024),
// j = 0..804 (804/1024 < pi/4 < 805/1024).
inline constexpr int stepBits = 10;
inline constexpr int arctanStepCount = (1 << stepBits) + 1;
inline constexpr int tanStepCount = 805;
extern const Step arctanSteps[arctanStepCount];
extern const Step tanSteps[tanStepCount];

// arctanGrid[offset + i] = atan C, C = 2^g (1 + (2 i + 1) / 2^(b + 1)), the
// midpoints of the intervals of b = min(8, 9 - g) bits after the leading
// one in each binade 2^g..2^(g+1), g = 0..9; the binades' offsets are 0,
// then 768 - 2^(10 - g).
inline constexpr int arctanGridCount = 767;
extern const Step arctanGrid[arctanGridCount];

// 2/pi = sum of twoOverPi[i] * 2^(-64 (i + 1)).
inline constexpr int twoOverPiWords = 266;
extern const std::uint64_t twoOverPi[twoOverPiWords];

}  // namespace mirror::soft::trig
