/*
 * Does extended-precision arithmetic on either a software number type or the native long double,
 * chosen when building, and turns faults into exceptions. The basic operations compute first and
 * hand the result to checked, which tells a new fault from an operand that was already infinite or
 * NaN. Zero divisors are caught beforehand, because their infinite quotient would otherwise count
 * as overflow. decompose and compose convert between a value and its sign, exponent and
 * significand.
 */
#include "Extended.h"

#include <cmath>
#include <cstring>

#include "FloatErrors.h"
#include "Wrap32.h"

namespace mirror::ext {

namespace {

#ifdef TOVANEL_EXTENDED_IN_SOFTWARE
bool finite(Extended x) { return soft::isFinite(x); }
#else
bool finite(Extended x) { return std::isfinite(x); }
#endif

// The operands reaching these functions are finite (every operation that
// could have produced an infinity or a NaN has raised instead), so a
// non-finite result is a fault of this operation.
Extended checked(Extended result, Extended x, Extended y)
{
    // A NaN operand passes through silently. Otherwise a NaN result is an invalid operation, and
    // an infinite one is an overflow unless an operand was infinite already.
    if (finite(result) || ext::isNaN(x) || ext::isNaN(y))
        return result;
    if (ext::isNaN(result))
        throw EInvalidOp();
    if (finite(x) && finite(y))
        throw EOverflow();
    return result;
}

}  // namespace

#ifdef TOVANEL_EXTENDED_IN_SOFTWARE

Extended add(Extended x, Extended y) { return checked(soft::add(x, y), x, y); }
Extended sub(Extended x, Extended y) { return checked(soft::sub(x, y), x, y); }
Extended mul(Extended x, Extended y) { return checked(soft::mul(x, y), x, y); }

Extended div(Extended x, Extended y)
{
    if (y == 0) {
        if (x == 0 || ext::isNaN(x))
            throw EInvalidOp();
        throw EZeroDivide();
    }
    return checked(soft::div(x, y), x, y);
}

Extended sqrt(Extended x)
{
    if (x < 0)
        throw EInvalidOp();
    return soft::sqrt(x);
}

double toDouble(Extended x)
{
    const double stored = soft::toDouble(x);
    if (std::isinf(stored) && finite(x))
        throw EOverflow();
    return stored;
}

std::int32_t roundPixel(Extended x)
{
    std::int64_t rounded;
    if (!soft::roundToInteger(x, rounded))
        throw EInvalidOp();
    return wrap32::fromLow32(static_cast<std::uint64_t>(rounded));
}

Parts decompose(Extended x)
{
    return {(x.signExponent() >> 15) != 0, static_cast<std::uint16_t>(x.signExponent() & 0x7FFF), x.significand()};
}

Extended compose(Parts parts)
{
    // The exponent is not masked, so a biasedExponent above 0x7FFF would spill into the sign bit.
    return soft::SoftExtended::fromBits(static_cast<std::uint16_t>((parts.negative ? 0x8000 : 0) | parts.biasedExponent),
                                        parts.significand);
}

Extended arctan(Extended x)
{
    // The ten value bytes are copied into a long double for the library call, which relies on the
    // host using the same x87 layout.
    long double v;
    const Parts p = decompose(x);
    const auto se = static_cast<std::uint16_t>((p.negative ? 0x8000 : 0) | p.biasedExponent);
    std::memcpy(&v, &p.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &se, 2);
    return Extended(std::atan(v));
}

Extended tan(Extended x)
{
    long double v;
    const Parts p = decompose(x);
    const auto se = static_cast<std::uint16_t>((p.negative ? 0x8000 : 0) | p.biasedExponent);
    std::memcpy(&v, &p.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &se, 2);
    // The 0 fills the place of a second operand, so that x alone decides how a non-finite tangent
    // is judged.
    return checked(Extended(std::tan(v)), x, 0);
}

bool isNaN(Extended x) { return soft::isNaN(x); }
bool isInfinite(Extended x) { return soft::isInfinite(x); }

#else

Extended add(Extended x, Extended y) { return checked(x + y, x, y); }
Extended sub(Extended x, Extended y) { return checked(x - y, x, y); }
Extended mul(Extended x, Extended y) { return checked(x * y, x, y); }

Extended div(Extended x, Extended y)
{
    // -0 counts as zero here too, and NaN / 0 raises EInvalidOp instead of passing the NaN on.
    if (y == 0) {
        if (x == 0 || std::isnan(x))
            throw EInvalidOp();
        throw EZeroDivide();
    }
    return checked(x / y, x, y);
}

Extended sqrt(Extended x)
{
    // -0 and NaN are not below zero and go on to the root. The root of a finite value cannot
    // overflow, so checked is not needed.
    if (x < 0)
        throw EInvalidOp();
    return std::sqrt(x);
}

double toDouble(Extended x)
{
    const double stored = static_cast<double>(x);
    // An infinity stays one; a finite value beyond the range of a double, such as 1e400, is the
    // fault.
    if (std::isinf(stored) && std::isfinite(x))
        throw EOverflow();
    return stored;
}

std::int32_t roundPixel(Extended x)
{
    // The bound is on the magnitude, so -2^63 is refused although a 64-bit integer could hold it.
    if (std::isnan(x) || !(std::fabs(x) < 0x1p63L))
        throw EInvalidOp();
    // The fraction x - floor(x) is exact for any extended value.
    Extended whole = std::floor(x);
    const Extended fraction = x - whole;
    // Ties go to the even neighbour: 2.5 has the even floor 2 and stays there; -2.5 has floor -3,
    // where fmod gives -1, and moves up to -2.
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0))
        whole += 1;
    if (whole >= 0x1p63L)  // 2^63 - 0.5 rounds up out of the 64-bit range
        throw EInvalidOp();
    const auto rounded = static_cast<std::int64_t>(whole);
    return wrap32::fromLow32(static_cast<std::uint64_t>(rounded));
}

// The x87 format in memory: the significand, then sign and exponent,
// little-endian.
Parts decompose(Extended x)
{
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, &x, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&x) + 8, sizeof signAndExponent);
    return {(signAndExponent >> 15) != 0, static_cast<std::uint16_t>(signAndExponent & 0x7FFF), significand};
}

Extended compose(Parts parts)
{
    Extended x = 0;
    const auto signAndExponent = static_cast<std::uint16_t>((parts.negative ? 0x8000 : 0) | parts.biasedExponent);
    std::memcpy(&x, &parts.significand, sizeof parts.significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &signAndExponent, sizeof signAndExponent);
    return x;
}

bool isNaN(Extended x) { return std::isnan(x); }
bool isInfinite(Extended x) { return std::isinf(x); }

// The C library's extended arctan is accurate to the last bit.
Extended arctan(Extended x) { return std::atan(x); }

Extended tan(Extended x)
{
    // Large arguments, infinities and NaN go straight to the library; checked passes a NaN on and
    // raises EInvalidOp for an infinity.
    if (!(std::fabs(x) < 0x1p30L))
        return checked(std::tan(x), x, 0);
    constexpr Extended twoOverPi = 0.636619772367581343075535053490057448L;
    // pi/2 in three parts. n has at most 30 bits here, p1 has 31 and p2 has 28, so n * p1 and n *
    // p2 are exact in a 64-bit significand, and r keeps its precision when x is near a multiple of
    // pi/2.
    constexpr Extended p1 = 0x6487ED51p-30L;
    constexpr Extended p2 = 0x85A308Dp-61L;
    constexpr Extended p3 = 0xC4C6628B80DC1CD1p-127L;
    const Extended n = std::nearbyint(x * twoOverPi);
    const Extended r = ((x - n * p1) - n * p2) - n * p3;
    const Extended t = std::tan(r);
    // An odd n is half a period off, where tan(r + pi/2) = -1 / tan(r). For x = 2: n = 1, r is
    // about 0.4292, t about 0.4577 and the result about -2.185.
    return std::fmod(n, 2.0L) == 0 ? t : checked(-1 / t, x, 0);
}

#endif

}  // namespace mirror::ext
