#pragma once

#include <cstdint>
#include <limits>

#include "SoftExtended.h"
#include "X87Format.h"

// Extended-precision arithmetic with the floating-point faults trapped.
//
// Every operation is one x87 operation on 80-bit values (64-bit
// significand, round to nearest, ties to even). An operation that divides a
// non-zero value by zero raises EZeroDivide, one without a defined result
// (0/0, the square root of a negative number, a NaN produced from numbers)
// raises EInvalidOp, and one whose result exceeds the range raises
// EOverflow. A faulting operation returns nothing, so the caller stores
// nothing. Underflow and inexact results pass silently.
//
// Where long double is the x87 format the hardware computes; elsewhere (and
// with TOVANEL_SOFT_EXTENDED defined) the same results come from the
// integer arithmetic of SoftExtended.h, bit for bit.
#if defined(TOVANEL_SOFT_EXTENDED) || !defined(__LDBL_MANT_DIG__) || __LDBL_MANT_DIG__ != 64                           \
    || __LDBL_MAX_EXP__ != 16384
#define TOVANEL_EXTENDED_IN_SOFTWARE 1
#endif

namespace mirror::ext {

#ifdef TOVANEL_EXTENDED_IN_SOFTWARE
using Extended = soft::SoftExtended;
inline constexpr bool inSoftware = true;
#else
using Extended = long double;
inline constexpr bool inSoftware = false;
static_assert(std::numeric_limits<long double>::digits == 64);
#endif

// pi rounded to the nearest extended value, 3.14159265358979323851, and
// exactly half of it.
#ifdef TOVANEL_EXTENDED_IN_SOFTWARE
inline constexpr Extended pi = soft::SoftExtended::fromBits(X87Format::exponentBias + 1, 0xC90FDAA22168C235);
inline constexpr Extended halfPi = soft::SoftExtended::fromBits(X87Format::exponentBias, 0xC90FDAA22168C235);
#else
inline constexpr Extended pi = 0xC.90FDAA22168C235p-2L;
inline constexpr Extended halfPi = 0xC.90FDAA22168C235p-3L;
#endif

Extended add(Extended x, Extended y);
Extended sub(Extended x, Extended y);
Extended mul(Extended x, Extended y);
Extended div(Extended x, Extended y);
Extended sqrt(Extended x);
// Both correctly rounded: the extended value nearest to the exact function
// of the extended argument, in radians.
Extended arctan(Extended x);  // principal value
Extended tan(Extended x);

// Stores an extended value in a double (rounded to nearest, ties to even).
double toDouble(Extended x);

// Rounds to the nearest integer, ties to even, and keeps the low 32 bits of
// the 64-bit result. NaN or a magnitude of 2^63 or more raises EInvalidOp.
//   2.5 -> 2, 3.5 -> 4, -2.5 -> -2, 4294967297.0 -> 1
std::int32_t roundPixel(Extended x);

#ifndef TOVANEL_EXTENDED_IN_SOFTWARE

// On the x87 the operations are inline: one instruction and a test of the
// result, with the faults raised out of line.
namespace fault {
[[noreturn]] void invalidOp();
[[noreturn]] void zeroDivide();
[[noreturn]] void overflow();
// A result that is not finite: the fault it stands for, if any.
Extended nonFinite(Extended result, Extended x, Extended y);
}  // namespace fault

inline Extended add(Extended x, Extended y)
{
    const Extended r = x + y;
    return __builtin_isfinite(r) ? r : fault::nonFinite(r, x, y);
}

inline Extended sub(Extended x, Extended y)
{
    const Extended r = x - y;
    return __builtin_isfinite(r) ? r : fault::nonFinite(r, x, y);
}

inline Extended mul(Extended x, Extended y)
{
    const Extended r = x * y;
    return __builtin_isfinite(r) ? r : fault::nonFinite(r, x, y);
}

inline Extended div(Extended x, Extended y)
{
    if (y == 0) {
        if (x == 0 || __builtin_isnan(x))
            fault::invalidOp();
        fault::zeroDivide();
    }
    const Extended r = x / y;
    return __builtin_isfinite(r) ? r : fault::nonFinite(r, x, y);
}

inline Extended sqrt(Extended x)
{
    if (x < 0)
        fault::invalidOp();
    return __builtin_sqrtl(x);
}

inline double toDouble(Extended x)
{
    const double stored = static_cast<double>(x);
    if (__builtin_isinf(stored) && __builtin_isfinite(x))
        fault::overflow();
    return stored;
}

// FISTP rounds with the rounding mode in force, which the program leaves at
// round to nearest. It stores the integer indefinite, -2^63, for a NaN and
// for anything out of range; in range only -2^63 + 1/2 rounds to it.
inline std::int32_t roundPixel(Extended x)
{
    std::int64_t rounded;
    __asm__("fistpll %0" : "=m"(rounded) : "t"(x) : "st");
    if (rounded == std::numeric_limits<std::int64_t>::min() && !(x > -0x1p63L && x < 0))
        fault::invalidOp();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(rounded)));
}

#endif

// The bits of a value in the x87 format, for either representation. Inline:
// the hardware value's bytes are read where the caller keeps it.
#ifdef TOVANEL_EXTENDED_IN_SOFTWARE
inline X87Format formatOf(const Extended& x) { return {x.signExponent(), x.significand()}; }
#else
inline X87Format formatOf(const Extended& x) { return X87Format::load(x); }
#endif

// The fields of the format, for either representation: the sign, the biased
// exponent and the significand with its explicit integer bit (X87Format.h).
struct Parts {
    bool negative;
    std::uint16_t biasedExponent;
    std::uint64_t significand;
};
Parts decompose(Extended x);
Extended compose(Parts parts);

bool isNaN(Extended x);
bool isInfinite(Extended x);

}  // namespace mirror::ext
