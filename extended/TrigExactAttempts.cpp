// The attempts after the first at the correctly rounded arctan and tangent,
// and the arguments outside the first attempt's range. The point (1, x) is
// turned through the table angles atan(j / 16^k), one base-16 digit j at a
// time, in 128 and then 256 bits:
//   arctan 0.3: digits 4, 11, 14, 7, 11, ... leave (a, b) with b/a < 2^-32,
//               atan 0.3 = sum of the digit angles + atan(b/a)
//                        = 0.291456794477867092...
// tan runs the turns the other way, from (1, 0) through the digits of the
// reduced angle, tan r = b/a.
#include "TrigExactAttempts.h"

#include <algorithm>
#include <bit>

#include "FixedPoint.h"
#include "TrigReduction.h"
#include "TrigTables.h"
#include "X87Format.h"

namespace mirror::soft::trig {

namespace {

using namespace fixed;
using ext::X87Format;

constexpr std::uint64_t integerBit = X87Format::integerBit;
constexpr std::uint64_t quietBit = X87Format::quietBit;

SoftExtended toSoft(X87Format format) { return SoftExtended::fromBits(format.signAndExponent(), format.significand()); }

// v * 2^exponent rounded to the extended format (v in units).
template <int N> SoftExtended toExtended(bool negative, const Fixed<N>& v, int exponent)
{
    const int length = bitLength(v);
    if (length == 0)
        return toSoft(X87Format::fromFields(negative, 0, 0));
    if (length <= 128)
        return roundPack(negative, exponent, low128(v));
    const int drop = length - 128;
    const Fixed<N> top = shiftRight(v, drop);
    const bool sticky = compare(shiftLeft(top, drop), v) != 0;
    return roundPack(negative, exponent + drop, low128(top) | (sticky ? 1 : 0));
}

// The extended value nearest to everything within error of v * 2^exponent,
// if there is one. On the last attempt v itself decides.
template <int N>
bool decide(bool negative, const Fixed<N>& v, const Fixed<N>& error, int exponent, bool last, SoftExtended& result)
{
    bool below = false;
    const Fixed<N> low = sub(v, error, &below);
    const SoftExtended a = toExtended(negative, low, exponent);
    const SoftExtended b = toExtended(negative, add(v, error), exponent);
    if (!below && a.signExponent() == b.signExponent() && a.significand() == b.significand()) {
        result = a;
        return true;
    }
    if (last)
        result = toExtended(negative, v, exponent);
    return last;
}

const trig::Limbs& digitAngle(int k, std::uint64_t j) { return trig::arctanDigits[k - 1][j]; }

// atan(t) = t - t^3/3 + t^5/5 - ... for t < 2^-32, until the terms vanish.
template <int N> Fixed<N> arctanSeries(const Fixed<N>& t)
{
    const Fixed<N> square = mul(t, t);
    Fixed<N> power = t;
    Fixed<N> sum = t;
    for (std::uint64_t d = 3;; d += 2) {
        power = mul(power, square);
        if (isZero(power))
            return sum;
        const Fixed<N> term = divSmall(power, d);
        sum = d % 4 == 3 ? sub(sum, term) : add(sum, term);
    }
}

// arctan of 2^-33 <= |x| < 2^68. The angle of the point (a, b) = (1, x), or
// (x, 1) for |x| > 1 (then atan x = pi/2 - atan(1/x)), is brought below
// 2^-32 by turning the point clockwise through atan(j / 16^k), k = 1..8,
// j the k-th base-16 digit: (a, b) -> (a + b j/16^k, b - a j/16^k). What
// remains is atan(b/a), a short series. Every step truncates by less than
// a unit: 8 table angles, two coordinates over 8 turns (each moving the
// angle by at most 2 units), the quotient and the series stay within 64.
template <int N> bool arctanAt(const Argument& x, bool last, SoftExtended& result)
{
    constexpr int F = fractionBits<N>;
    const bool aboveOne = x.e + 63 > 0 || (x.e + 63 == 0 && x.m != integerBit);
    Fixed<N> a;
    Fixed<N> b;
    if (aboveOne) {
        a = shiftLeft(fromUnit<N>(x.m), F - 63);
        b = shiftLeft(fromUnit<N>(1), F - 63 - x.e);
    } else {
        a = one<N>();
        b = shiftLeft(fromUnit<N>(x.m), F + x.e);
    }

    Fixed<N> angle{};
    for (int k = 1; k <= 8; ++k) {
        const int shift = 4 * k;
        // The digit from the leading limbs: their double quotient is within
        // 2^-46 of 16^k b/a, so its floor is the digit unless it lies that
        // close to an integer. There the exact conditions decide:
        // b - a j/16^k must stay >= 0 and below a/16^k.
        const double scale = static_cast<double>(std::uint64_t{1} << shift);
        const double estimate = static_cast<double>(b[N - 1]) / static_cast<double>(a[N - 1]) * scale;
        std::uint64_t j = std::min<std::uint64_t>(16, static_cast<std::uint64_t>(estimate));
        const double part = estimate - static_cast<double>(static_cast<std::uint64_t>(estimate));
        const bool sure = estimate < 16 && part > 0x1p-20 && part < 1 - 0x1p-20;
        bool lowered = false;
        Fixed<N> nextA;
        Fixed<N> nextB;
        for (;;) {
            bool below = false;
            nextB = sub(b, mulSmall(a, j, shift), &below);
            if (below) {
                --j;
                lowered = true;
                continue;
            }
            nextA = add(a, mulSmall(b, j, shift));
            if (!sure && !lowered && j < 16 && compare(nextB, add(shiftRight(nextA, shift), fromUnit<N>(1))) >= 0) {
                ++j;
                continue;
            }
            break;
        }
        angle = add(angle, fromTable<N>(digitAngle(k, j)));
        a = nextA;
        b = nextB;
    }
    angle = add(angle, arctanSeries(mul(b, reciprocal(a))));
    if (aboveOne)
        angle = sub(fromTable<N>(trig::halfPi), angle);
    return decide(x.negative, angle, fromUnit<N>(64), -F, last, result);
}

// The tangent numerator / denominator, each within 128 units, with the sign
// given. Below 9 bits either is too coarse: on the last attempt the result
// is then zero.
template <int N>
bool roundQuotient(bool negative, const Fixed<N>& numerator, const Fixed<N>& denominator, bool last,
                   SoftExtended& result)
{
    constexpr int F = fractionBits<N>;
    const int numeratorLength = bitLength(numerator);
    const int denominatorLength = bitLength(denominator);
    if (numeratorLength < 9 || denominatorLength < 9) {
        if (last)
            result = SoftExtended::fromBits(0, 0);
        return last;
    }
    // Both to [1, 2), then q = numerator / denominator in (1/2, 2).
    const auto normalized = [](const Fixed<N>& v, int length) {
        return length > F + 1 ? shiftRight(v, length - F - 1) : shiftLeft(v, F + 1 - length);
    };
    const Fixed<N> inverse = reciprocal(normalized(denominator, denominatorLength));
    const Fixed<N> q = mul(normalized(numerator, numeratorLength), inverse);
    // 128 units relative to each operand, a few for the quotient itself.
    Fixed<N> error = add(shiftRight(q, numeratorLength - 9), shiftRight(q, denominatorLength - 9));
    error = add(error, fromUnit<N>(16));
    return decide(negative, q, error, -F + numeratorLength - denominatorLength, last, result);
}

// tan(x) for |x| >= 2^-33: tan x = tan r for even n, -1/tan r for odd n.
// tan |r| comes from turning (1, 0) counter-clockwise through the digits
// atan(j / 16^k) of |r| and then through the rest, whose tangent is a short
// series; the tangent is b/a. r is within 3 units, the digits within 8, the
// series within 5 and the turns within 10, so a and b are within 128 units.
template <int N> bool tanAt(const Argument& x, bool last, SoftExtended& result)
{
    bool odd = false;
    bool negative = false;
    Fixed<N> angle = reducedAngle<N>(x, odd, negative);

    Fixed<N> a = one<N>();
    Fixed<N> b{};
    for (int k = 1; k <= 8; ++k) {
        const int shift = 4 * k;
        const auto estimate = static_cast<std::uint64_t>((Wide{angle[N - 1]} << shift) >> 62);
        std::uint64_t j = k == 1 ? 16 : std::min<std::uint64_t>(16, estimate + 2);
        while (j > 0 && compare(fromTable<N>(digitAngle(k, j)), angle) > 0)
            --j;
        if (j == 0)
            continue;
        angle = sub(angle, fromTable<N>(digitAngle(k, j)));
        const Fixed<N> nextA = sub(a, mulSmall(b, j, shift));
        b = add(b, mulSmall(a, j, shift));
        a = nextA;
    }
    // tan r = r + r^3/3 + 2 r^5/15 + 17 r^7/315 + ..., r < 2^-32.
    const Fixed<N> square = mul(angle, angle);
    const Fixed<N> cube = mul(square, angle);
    const Fixed<N> fifth = mul(cube, square);
    const Fixed<N> seventh = mul(fifth, square);
    Fixed<N> t = add(angle, divSmall(cube, 3));
    t = add(t, divSmall(mulSmall(fifth, 2, 0), 15));
    t = add(t, divSmall(mulSmall(seventh, 17, 0), 315));
    const Fixed<N> turnedA = sub(a, mul(b, t));
    const Fixed<N> turnedB = add(b, mul(a, t));
    return odd ? roundQuotient(negative, turnedA, turnedB, last, result)
               : roundQuotient(negative, turnedB, turnedA, last, result);
}

// NaN operands as the x87 treats them: quietened, or the default NaN for
// the unsupported encodings.
bool nanResult(SoftExtended x, SoftExtended& result)
{
    if (!isNaN(x))
        return false;
    const X87Format format(x.signExponent(), x.significand());
    const bool realNaN = format.biasedExponent() == X87Format::maxBiasedExponent && format.hasIntegerBit();
    result = realNaN ? SoftExtended::fromBits(x.signExponent(), x.significand() | quietBit)
                     : toSoft(X87Format::indefinite());
    return true;
}

// The result for a NaN (as nanResult gives it), or else for an infinity.
[[gnu::noinline]] SoftExtended nonFinite(SoftExtended x, SoftExtended ofInfinity)
{
    SoftExtended result;
    return nanResult(x, result) ? result : ofInfinity;
}

Argument split(X87Format x)
{
    const int shift = std::countl_zero(x.significand());
    return {x.negative(), x.significand() << shift, x.exponent() - shift};
}

// Below 2^-33 both functions round to x itself: they differ from x by less
// than |x|^3/3, under half a unit in the last place of x.
bool tiny(const Argument& x) { return x.e + 63 < -33; }

}  // namespace

SoftExtended arctanAgain(Argument x)
{
    SoftExtended result;
    if (!arctanAt<2>(x, false, result))
        arctanAt<4>(x, true, result);
    return result;
}

SoftExtended tanAgain(Argument x)
{
    SoftExtended result;
    if (!tanAt<2>(x, false, result))
        tanAt<4>(x, true, result);
    return result;
}

SoftExtended arctanOther(SoftExtended x)
{
    const X87Format format(x.signExponent(), x.significand());
    const SoftExtended roundedHalfPi = SoftExtended::fromBits(
        X87Format::fromFields(format.negative(), X87Format::exponentBias, 0).signAndExponent(), 0xC90FDAA22168C235);
    if (!format.isFiniteNumber())
        return nonFinite(x, roundedHalfPi);
    if (x.significand() == 0)
        return x;
    const Argument a = split(format);
    if (tiny(a))
        return roundPack(a.negative, a.e, a.m);
    // From 2^68 on pi/2 - atan x < 2^-68, nearer to pi/2 rounded than the
    // midpoint below it (0.037 units in the last place away).
    if (a.e + 63 >= 68)
        return roundedHalfPi;
    return arctanAgain(a);
}

SoftExtended tanOther(SoftExtended x)
{
    const X87Format format(x.signExponent(), x.significand());
    if (!format.isFiniteNumber())
        return nonFinite(x, toSoft(X87Format::indefinite()));
    if (x.significand() == 0)
        return x;
    const Argument a = split(format);
    if (tiny(a))
        return roundPack(a.negative, a.e, a.m);
    return tanAgain(a);
}

}  // namespace mirror::soft::trig
