#include "ExtendedDecomposition.h"

#include <bit>
#include <cstring>
#include <limits>

#include "Extended.h"  // refuses a narrower long double with a clear message

namespace mirror {

// The layout read below: significand in bytes 0-7, sign and exponent in
// bytes 8-9, little-endian.
static_assert(std::numeric_limits<long double>::digits == 64);
static_assert(std::numeric_limits<long double>::max_exponent == 16384);
static_assert(std::endian::native == std::endian::little);

BinaryValue decompose(long double value) {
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

}  // namespace mirror
