#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Extended.h"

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
#ifdef TOVANEL_EXTENDED_IN_SOFTWARE
inline BinaryValue decompose(ext::Extended value)
{
    const ext::Parts parts = ext::decompose(value);
    const int biased = parts.biasedExponent;
    return {parts.significand, (biased == 0 ? 1 : biased) - 16383 - 63};
}
#else
// The layout read below: significand in bytes 0-7, sign and exponent in
// bytes 8-9, little-endian.
static_assert(std::numeric_limits<long double>::digits == 64);
static_assert(std::numeric_limits<long double>::max_exponent == 16384);
static_assert(std::endian::native == std::endian::little);

// Inline, so that the bytes are read where the caller keeps the value: a
// call would store the value anew and read it back at once, and an 80-bit
// store does not forward to integer loads (a stall of a dozen cycles).
inline BinaryValue decompose(long double value)
{
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof bytes);
    std::uint64_t significand;
    std::memcpy(&significand, bytes, sizeof significand);
    std::uint16_t signAndExponent;
    std::memcpy(&signAndExponent, bytes + 8, sizeof signAndExponent);
    const int biased = signAndExponent & 0x7FFF;
    const int exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
    return {significand, exponent};
}
#endif

}  // namespace mirror
