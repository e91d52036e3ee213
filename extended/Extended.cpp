#include "Extended.h"

#include <cmath>
#include <cstring>

#include "CorrectlyRounded.h"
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

Parts decompose(Extended x)
{
    return {(x.signExponent() >> 15) != 0, static_cast<std::uint16_t>(x.signExponent() & 0x7FFF), x.significand()};
}

Extended compose(Parts parts)
{
    return soft::SoftExtended::fromBits(
        static_cast<std::uint16_t>((parts.negative ? 0x8000 : 0) | parts.biasedExponent), parts.significand);
}

std::int32_t roundPixel(Extended x)
{
    std::int64_t rounded;
    if (!soft::roundToInteger(x, rounded))
        throw EInvalidOp();
    return wrap32::fromLow32(static_cast<std::uint64_t>(rounded));
}

bool isNaN(Extended x) { return soft::isNaN(x); }
bool isInfinite(Extended x) { return soft::isInfinite(x); }

#else

namespace fault {

void invalidOp() { throw EInvalidOp(); }
void zeroDivide() { throw EZeroDivide(); }
void overflow() { throw EOverflow(); }
Extended nonFinite(Extended result, Extended x, Extended y) { return checked(result, x, y); }

}  // namespace fault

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

#endif

namespace {

#ifdef TOVANEL_EXTENDED_IN_SOFTWARE
soft::SoftExtended toSoft(const Extended& x) { return x; }
#else
// The bits as the x87 stored the argument, read through a reference in
// loads of 8 and 2 bytes that lie inside that 10-byte store, so that it
// forwards them. A copy of the 16-byte argument slot would read past the
// store and wait for it to reach the cache.
[[gnu::noinline]] soft::SoftExtended toSoft(const Extended& x)
{
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, &x, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&x) + 8, sizeof signAndExponent);
    return soft::SoftExtended::fromBits(signAndExponent, significand);
}
#endif

Extended fromSoft(soft::SoftExtended x)
{
    return compose(
        {(x.signExponent() >> 15) != 0, static_cast<std::uint16_t>(x.signExponent() & 0x7FFF), x.significand()});
}

}  // namespace

// Correctly rounded in both representations by the same integer code.
Extended arctan(Extended x) { return fromSoft(soft::arctan(toSoft(x))); }

Extended tan(Extended x) { return checked(fromSoft(soft::tan(toSoft(x))), x, 0); }

}  // namespace mirror::ext
