#include "Extended.h"

#include <cmath>

#include "FloatErrors.h"
#include "Wrap32.h"

namespace mirror::ext {

namespace {

// The operands reaching these functions are finite (every operation that
// could have produced an infinity or a NaN has raised instead), so a
// non-finite result is a fault of this operation.
Extended checked(Extended result, Extended x, Extended y)
{
    if (std::isfinite(result) || std::isnan(x) || std::isnan(y))
        return result;
    if (std::isnan(result))
        throw EInvalidOp();
    if (std::isfinite(x) && std::isfinite(y))
        throw EOverflow();
    return result;
}

}  // namespace

Extended add(Extended x, Extended y) { return checked(x + y, x, y); }
Extended sub(Extended x, Extended y) { return checked(x - y, x, y); }
Extended mul(Extended x, Extended y) { return checked(x * y, x, y); }

Extended div(Extended x, Extended y)
{
    if (y == 0) {
        if (x == 0 || std::isnan(x))
            throw EInvalidOp();
        throw EZeroDivide();
    }
    return checked(x / y, x, y);
}

Extended sqrt(Extended x)
{
    if (x < 0)
        throw EInvalidOp();
    return std::sqrt(x);
}

// The C library's extended arctan and tan are accurate to the last bit. The
// FPU's own FPTAN reduces its argument with a pi of only 66 bits, which near
// a right angle (the reflected ray of a ray on the axis) costs the tangent
// about four of its nineteen digits.
Extended arctan(Extended x) { return std::atan(x); }

Extended tan(Extended x) { return checked(std::tan(x), x, 0); }

double toDouble(Extended x)
{
    const double stored = static_cast<double>(x);
    if (std::isinf(stored) && std::isfinite(x))
        throw EOverflow();
    return stored;
}

std::int32_t roundPixel(Extended x)
{
    if (std::isnan(x) || !(std::fabs(x) < 0x1p63L))
        throw EInvalidOp();
    // The fraction x - floor(x) is exact for any extended value.
    Extended whole = std::floor(x);
    const Extended fraction = x - whole;
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0))
        whole += 1;
    if (whole >= 0x1p63L)  // 2^63 - 0.5 rounds up out of the 64-bit range
        throw EInvalidOp();
    const auto rounded = static_cast<std::int64_t>(whole);
    return wrap32::fromLow32(static_cast<std::uint64_t>(rounded));
}

}  // namespace mirror::ext
