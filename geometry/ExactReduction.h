#pragma once

#include <cstdint>

#include "DecimalReduction.h"

namespace mirror {

// The 18-digit reduction for any value, from its exact decimal expansion:
// reduceByDecimalExpansion writes out every digit of m * 2^e with big
// integers, m * 2^e for e >= 0 and m * 5^-e (times 10^e) for e < 0, and
// rounds that digit string to 18 places, to nearest, ties to even:
//   {1, 0}                       1            -> 100000000000000000 * 10^-17
//   {2 * 999999999999999999 + 1, -1}          -> 100000000000000000 * 10^1
//   {0xffffffffffffffff, 16320}  largest      -> 118973149535723177 * 10^4915
//   {1, -16445}                  smallest     -> 364519953188247460 * 10^-4968
// Its cost grows with the square of the digit count: about 0.4 ms for the
// largest values and 4 ms for the smallest.
//
// significand != 0.
ReducedDecimal reduceByDecimalExpansion(std::uint64_t significand, int binaryExponent);

// The reduction used by reduceDecimal.
ReducedDecimal reduceExact(std::uint64_t significand, int binaryExponent);

}  // namespace mirror
