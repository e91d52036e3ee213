#pragma once

#include <cstdint>
#include <version>

#include "ReducedDecimal.h"

namespace mirror {

// The 18-digit reduction for any value, from its exact decimal expansion.
//
// reduceByDecimalExpansion writes out every digit of m * 2^e with big
// integers, m * 2^e for e >= 0 and m * 5^-e (times 10^e) for e < 0, and
// rounds that digit string to 18 places, to nearest, ties to even:
//   {1, 0}                       1            -> 100000000000000000 * 10^-17
//   {2 * 999999999999999999 + 1, -1}          -> 100000000000000000 * 10^1
//   {0xffffffffffffffff, 16320}  largest      -> 118973149535723177 * 10^4915
//   {1, -16445}                  smallest     -> 364519953188247460 * 10^-4968
// Its cost grows with the square of the digit count: about half a
// millisecond for the largest values, 4 ms for the smallest.
//
// reduceByToChars takes the same digits from std::to_chars(value,
// scientific, 17), which prints the exact value correctly rounded (to
// nearest, ties to even, whatever the rounding mode). Near the 128-bit
// range it costs about what the expansion costs, about a microsecond;
// towards the ends of the format it is 20 to 300 times faster. With glibc
// that conversion ignores the C locale; libstdc++ on MinGW-w64 hands it to
// the C runtime's printf, whose decimal point follows the locale
// ("1,50000000000000000e+00" under German_Germany.1252). So it is built and
// chosen only where it is locale-free.
//
// Both need significand != 0; reduceByToChars also needs significand * 2^e
// to be an extended value (as every decomposed value is).
ReducedDecimal reduceByDecimalExpansion(std::uint64_t significand, int binaryExponent);

// The value is rebuilt as a long double, which must hold every extended
// value exactly (the x87 format, or binary128 as on arm64).
#if defined(__GLIBC__) && defined(__cpp_lib_to_chars) && __LDBL_MANT_DIG__ >= 64 && __LDBL_MAX_EXP__ >= 16384
#define TOVANEL_REDUCE_BY_TO_CHARS 1
ReducedDecimal reduceByToChars(std::uint64_t significand, int binaryExponent);
#else
#define TOVANEL_REDUCE_BY_TO_CHARS 0
#endif

// The reduction of this platform: reduceByToChars where it is built, else
// reduceByDecimalExpansion.
ReducedDecimal reduceExact(std::uint64_t significand, int binaryExponent);

}  // namespace mirror
