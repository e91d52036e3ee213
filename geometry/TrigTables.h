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

// arctanSteps[j] = atan(j / 256), j = 0..256; tanSteps[j] = tan(j / 256),
// j = 0..201 (201/256 < pi/4 < 202/256).
inline constexpr int arctanStepCount = 257;
inline constexpr int tanStepCount = 202;
extern const Limbs arctanSteps[arctanStepCount];
extern const Limbs tanSteps[tanStepCount];

// 2/pi = sum of twoOverPi[i] * 2^(-64 (i + 1)).
inline constexpr int twoOverPiWords = 266;
extern const std::uint64_t twoOverPi[twoOverPiWords];

}  // namespace mirror::soft::trig
