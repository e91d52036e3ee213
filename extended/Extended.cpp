#include "Extended.h"

#include <cmath>

#include "CorrectlyRounded.h"
#include "FloatErrors.h"
#include "Wrap32.h"

namespace mirror::ext {

namespace {

#ifdef TOVANEL_EXTENDED_IN_SOFTWARE
bool finite(Extended x) { return soft::isFinite(x); }
Extended fromFormat(X87Format format)
{
    return soft::SoftExtended::fromBits(format.signAndExponent(), format.significand());
}
#else
bool finite(Extended x) { return std::isfinite(x); }
Extended fromFormat(X87Format format)
{
    Extended x;
    format.store(x);
    return x;
}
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

bool isNaN(Extended x) { return std::isnan(x); }
bool isInfinite(Extended x) { return std::isinf(x); }

#endif

Parts decompose(Extended x)
{
    const X87Format format = formatOf(x);
    return {format.negative(), static_cast<std::uint16_t>(format.biasedExponent()), format.significand()};
}

Extended compose(Parts parts)
{
    return fromFormat(X87Format::fromFields(parts.negative, parts.biasedExponent, parts.significand));
}

namespace {

#ifdef TOVANEL_EXTENDED_IN_SOFTWARE
soft::SoftExtended toSoft(const Extended& x) { return x; }
#else
// Out of line, so that the argument is read from the x87's own store of it
// (X87Format::load).
[[gnu::noinline]] soft::SoftExtended toSoft(const Extended& x)
{
    const X87Format format = X87Format::load(x);
    return soft::SoftExtended::fromBits(format.signAndExponent(), format.significand());
}
#endif

Extended fromSoft(soft::SoftExtended x) { return fromFormat({x.signExponent(), x.significand()}); }

}  // namespace

// Correctly rounded in both representations by the same integer code.
Extended arctan(Extended x) { return fromSoft(soft::arctan(toSoft(x))); }

Extended tan(Extended x) { return checked(fromSoft(soft::tan(toSoft(x))), x, 0); }

}  // namespace mirror::ext
