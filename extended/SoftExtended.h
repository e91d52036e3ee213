#pragma once

#include <compare>
#include <concepts>
#include <cstdint>

// The x87 80-bit extended format in integer arithmetic, for machines whose
// long double is something else (arm64's is binary128). It needs the
// compiler's unsigned __int128 (GCC and Clang on 64-bit targets).
//
// A value holds the fields of the x87 format (X87Format.h): the sign and
// the 15-bit biased exponent, and the 64-bit significand with its explicit
// integer bit, read as the x87 reads them; an unsupported encoding (an
// unnormal, a pseudo-infinity or pseudo-NaN) is an unsupported operand,
// which the x87 turns into the default NaN.
//
// The operations round to nearest, ties to even, at 64 bits as the x87 does
// with precision control at extended, produce denormals gradually, and
// return what the x87 returns with every exception masked: infinities on
// overflow and division by zero, the default NaN (negative, significand
// 0xC000000000000000) on an invalid operation, and a NaN operand quieted.
// The faults are raised by the callers in Extended.cpp, as for the hardware.
namespace mirror::soft {

__extension__ typedef unsigned __int128 Wide;

class SoftExtended {
public:
    constexpr SoftExtended() = default;

    // Exact conversions; implicit, as they are for the hardware long double.
    template <std::signed_integral T> SoftExtended(T value) : SoftExtended(fromInt64(value)) { }
    SoftExtended(double value);
    // Exact from the x87 format and from a double; a binary128 long double
    // is rounded to nearest, ties to even.
    SoftExtended(long double value);

    static constexpr SoftExtended fromBits(std::uint16_t signExponent, std::uint64_t significand)
    {
        SoftExtended x;
        x.se = signExponent;
        x.sig = significand;
        return x;
    }
    constexpr std::uint16_t signExponent() const { return se; }
    constexpr std::uint64_t significand() const { return sig; }

private:
    static SoftExtended fromInt64(std::int64_t value);

    std::uint64_t sig = 0;
    std::uint16_t se = 0;
};

SoftExtended add(SoftExtended x, SoftExtended y);
SoftExtended sub(SoftExtended x, SoftExtended y);
SoftExtended mul(SoftExtended x, SoftExtended y);
SoftExtended div(SoftExtended x, SoftExtended y);
SoftExtended sqrt(SoftExtended x);

// The double nearest to x, ties to even (x87 FST to 64 bits): infinity
// beyond the double range, double denormals below it.
double toDouble(SoftExtended x);

// x rounded to the nearest integer, ties to even, as a 64-bit two's
// complement integer; false for a NaN, for |x| >= 2^63 and where x rounds
// up to 2^63.
bool roundToInteger(SoftExtended x, std::int64_t& result);

// NaN covers the unsupported encodings, which compare unordered as NaNs do.
bool isNaN(SoftExtended x);
bool isFinite(SoftExtended x);
bool isInfinite(SoftExtended x);

// Numerical order: -0 == +0, a NaN is unordered with everything.
std::partial_ordering operator<=>(SoftExtended x, SoftExtended y);
inline bool operator==(SoftExtended x, SoftExtended y) { return (x <=> y) == 0; }

// sig * 2^exponent (sig != 0) rounded to the extended format, ties to even,
// denormal or infinite where the value leaves the normal range. The lowest
// bit of sig may carry the rest of a longer value rounded to odd ("sticky"):
// rounding is then still exact, the rounding position being far above it.
SoftExtended roundPack(bool negative, int exponent, Wide sig);

}  // namespace mirror::soft
