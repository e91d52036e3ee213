#pragma once

#include <cstdint>

#include "Extended.h"

namespace mirror {

// The magnitude of a finite extended value as significand * 2^exponent
// exactly, from its fields in the x87 format (ext::X87Format: the
// significand as an integer, and the scale of its lowest bit):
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
// Inline, so that the bytes are read where the caller keeps the value.
inline BinaryValue binaryValueOf(const ext::Extended& value)
{
    const ext::X87Format format = ext::formatOf(value);
    return {format.significand(), format.exponent()};
}

}  // namespace mirror
