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

// The C library's extended arctan is accurate to the last bit.
Extended arctan(Extended x) { return std::atan(x); }

// The FPU's own FPTAN, which is MinGW-w64's tanl, reduces its argument with a
// pi of only 66 bits; near a right angle (the reflected ray of a ray on the
// axis) that costs the tangent about four of its nineteen digits. So the
// argument is reduced here, r = x - n pi/2 with |r| <= pi/4, and the library
// only sees r, where glibc's tanl and FPTAN are both accurate:
//   tan(x) = tan(r) for even n, -1 / tan(r) for odd n.
// pi/2 = P1 + P2 + P3: P1 and P2 have 31 and 28 bits, so n P1 and n P2 are
// exact for |n| < 2^33 and both differences are exact below 2^30; P3 holds
// the next 64 bits. Larger arguments keep the library's own reduction.
Extended tan(Extended x)
{
    if (!(std::fabs(x) < 0x1p30L))
        return checked(std::tan(x), x, 0);
    constexpr Extended twoOverPi = 0.636619772367581343075535053490057448L;
    constexpr Extended p1 = 0x6487ED51p-30L;
    constexpr Extended p2 = 0x85A308Dp-61L;
    constexpr Extended p3 = 0xC4C6628B80DC1CD1p-127L;
    const Extended n = std::nearbyint(x * twoOverPi);
    const Extended r = ((x - n * p1) - n * p2) - n * p3;
    const Extended t = std::tan(r);
    return std::fmod(n, 2.0L) == 0 ? t : checked(-1 / t, x, 0);
}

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
