#pragma once

#include <cstdint>

namespace mirror {

// The magnitude of a finite extended value as significand * 2^exponent
// exactly, read from the x87 extended format: a 64-bit significand with an
// explicit leading bit, then 15 exponent bits (bias 16383) and the sign.
// With the significand m as an integer and the biased exponent E,
//   |value| = m * 2^(E - 16383 - 63)   for E >= 1,
//   |value| = m * 2^(1 - 16383 - 63)   for E = 0 (zero and the subnormals
//                                      keep the smallest normal's scale).
//   1.0L             -> {0x8000000000000000, -63}
//   -2.5L            -> {0xA000000000000000, -62}   (the sign is dropped)
//   0.1L             -> {0xCCCCCCCCCCCCCCCD, -67}
//   0.1 (a double)   -> {0xCCCCCCCCCCCCD000, -67}
//   largest finite   -> {0xFFFFFFFFFFFFFFFF, 16320}
//   smallest normal  -> {0x8000000000000000, -16445}
//   smallest value   -> {1, -16445}
//   0.0L, -0.0L      -> {0, -16445}
struct BinaryValue {
    std::uint64_t significand;
    int exponent;
};

// value must be finite: for NaN and the infinities the fields mean nothing.
BinaryValue decompose(long double value);

}  // namespace mirror
