// The first attempts at the correctly rounded arctan and tangent: one step
// of a table and a short series in 128-bit integers, with a bound on the
// error, decided unless the bounded interval holds a midpoint between two
// extended values (of 10^8 random arguments from 2^-33 to 2^68, 23 went on
// to the exact attempts for arctan, 25 for tan):
//   arctan 0.3:  j = 307, c = 307/1024 = 0.2998046875,
//                t = (0.3 - c) / (1 + 0.3 c) = 0.000179195412597...,
//                atan 0.3 = atan c + atan t = 0.291456794477867092...
//   tan 10:      r = 10 - 6 pi/2 = 0.575222039230620284..., j = 589,
//                tan r = (tan c + tan d) / (1 - tan c tan d), d = r - c
#include "CorrectlyRounded.h"

#include <algorithm>
#include <bit>

#include "BitCast.h"
#include "FixedPoint.h"
#include "TrigExactAttempts.h"
#include "TrigReduction.h"
#include "TrigTables.h"
#include "X87Format.h"

namespace mirror::soft {

namespace {

using namespace fixed;
using ext::X87Format;
using trig::Argument;

constexpr int bias = X87Format::exponentBias;
constexpr std::uint64_t integerBit = X87Format::integerBit;

// The first attempts work on 128-bit integers in units of 2^-126 (values
// below 4), as the 2-limb fixed point does, and count their error bounds in
// those units.
__extension__ typedef __int128 SignedWide;

constexpr Wide wideOne = Wide{1} << 126;

std::uint64_t high(Wide v) { return static_cast<std::uint64_t>(v >> 64); }
std::uint64_t low(Wide v) { return static_cast<std::uint64_t>(v); }
std::uint64_t highProduct(std::uint64_t a, std::uint64_t b) { return high(Wide{a} * b); }
Wide fromStep(const trig::Step& step) { return (Wide{step[1]} << 64) | step[0]; }

int wideLength(Wide v) { return high(v) != 0 ? 128 - std::countl_zero(high(v)) : 64 - std::countl_zero(low(v)); }

// v 2^s for 0 < s < 64, v 2^s below 2^128.
Wide shiftedLeft(Wide v, int s) { return (Wide{(high(v) << s) | (low(v) >> (64 - s))} << 64) | (low(v) << s); }

// a b for a < 2^126 and b < 2^116, short of at most 6 units: the two
// partial products that reach the units are floored, and the product of
// the low limbs, below 4 units, is left out.
Wide productHigh(Wide a, Wide b)
{
    return ((Wide{high(a)} * high(b)) << 2) + ((Wide{high(a)} * low(b) + Wide{low(a)} * high(b)) >> 62);
}

// decide for the first attempts, on the bits: v (at least 2^64 units) is
// m 2^drop + rest, m its top 64 bits. Every value within error of it rounds
// as v does when error < half = 2^(drop-1) and
//   rest + error < half   (all round down to m: a value below m 2^drop
//                          still lies above (m - 1/2) 2^drop), or
//   rest > half + error   (all round up to m + 1),
// leaving out the two edges where the interval reaches the next binade
// (m = 2^63 below, m = 2^64 - 1 above) and results outside the normal
// range; there and for a larger error the caller tries again.
[[gnu::always_inline]] inline bool decideQuick(bool negative, Wide v, std::uint64_t error, int exponent,
                                               SoftExtended& result)
{
    // Below 2^127 the rounding position lies in the low limb.
    const std::uint64_t top = high(v);
    if (top == 0 || (top >> 63) != 0)
        return false;
    const int drop = 64 - std::countl_zero(top);
    auto m = (top << (64 - drop)) | (low(v) >> drop);
    const std::uint64_t rest = low(v) & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    if (error >= half)
        return false;
    if (rest + error < half) {
        if (m == integerBit && rest < error)
            return false;
    } else if (rest > half + error) {
        if (m == ~std::uint64_t{0})
            return false;
        ++m;
    } else {
        return false;
    }
    const int biased = exponent + drop + 63 + bias;
    if (biased <= 0 || biased >= X87Format::maxBiasedExponent)
        return false;
    result = SoftExtended::fromBits(X87Format::fromFields(negative, biased, m).signAndExponent(), m);
    return true;
}

// n / d for n <= 2^(113 + shift) and 2^125.5 <= d < 2^127.5, as a first
// part, a correction and a bound on the error of their sum. The double
// quotient r = 2^188 / d (1 + e) is off by |e| < 2^-51.9 (two roundings to
// 53 bits, two truncations below 2^-59.5), so that the first part n r /
// 2^62, floored, is n / d (1 + e) - theta, 0 <= theta < 1. The rest
// n - d first = -n e + theta d is computed from above by less than 6 (two
// floors and the low limbs' product left out) and is below 2^-51.9 n + 9 <
// 2^(63 + shift) in size: taken in 64 bits as floor(rest / 2^shift), it
// times r is the correction, off by 2^0.5 (2^shift + 6) for the rest's
// truncations (2^126 / d <= 2^0.5), 2^0.5 2^-51.9 of the rest for e and a
// unit for the floor: within 2^(shift + 1) + 16 + n / 2^102 in all. The
// correction is below 2^-51 of the quotient and 10 units.
//
// For a tail to follow, the first part is instead the double product of
// n / 2^54 (n < 2^117) and r: n / d (1 + e1), |e1| < 2^-50.9 (two roundings
// more), without the bits of n below 2^54; exact in units from 2^53 on and
// below that raised to 2^53 at most. It comes straight from the double as
// tau 2^(2 - zeros), tau in [1/2, 1) in 64 bits, as the tail takes it,
// without waiting for r's conversion to an integer. The rest is then below
// 2^-50.9 n + 2^54.5 + 9, the correction below 2^-50 of the quotient and
// 2^56 units, and the error 8.6 units more, which 24 in place of 16 in the
// bound covers.
struct Quotient {
    Wide first;
    SignedWide correction;
    std::uint64_t error;
    std::uint64_t tau;
    int zeros;

    Wide value() const { return first + static_cast<Wide>(correction); }
};

template <int shift, bool forTail> Quotient quotient(Wide n, Wide d)
{
    const double reciprocal = 0x1p122 / static_cast<double>(static_cast<std::int64_t>(d >> 66));
    const auto r = static_cast<std::uint64_t>(static_cast<std::int64_t>(reciprocal));
    Quotient q{};
    if constexpr (forTail) {
        // n / d in units is the product 2^-8, mantissa 2^exponent.
        const auto bits = bitCast<std::uint64_t>(static_cast<double>(static_cast<std::int64_t>(n >> 54)) * reciprocal);
        const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
        const int exponent = static_cast<int>(bits >> 52) - 1083;
        q.first = Wide{mantissa} << std::max(exponent, 0);
        q.tau = mantissa << 11;
        q.zeros = 75 - exponent;
    } else {
        q.first = ((Wide{high(n)} * r) << 2) + ((Wide{low(n)} * r) >> 62);
    }
    const Wide product = ((Wide{high(d)} * high(q.first)) << 2) + ((Wide{high(d)} * low(q.first)) >> 62)
        + ((Wide{low(d)} * high(q.first)) >> 62);
    const auto rest = static_cast<std::int64_t>(static_cast<SignedWide>(n - product) >> shift);
    q.correction = (SignedWide{rest} * static_cast<std::int64_t>(r)) >> (62 - shift);
    q.error = (std::uint64_t{1} << (shift + 1)) + (forTail ? 24 : 16) + low(n >> (forTail ? 101 : 102));
    return q;
}

// Coefficients in units of 2^-65.
constexpr std::uint64_t coefficient(std::uint64_t num, std::uint64_t den)
{
    return static_cast<std::uint64_t>(((Wide{num} << 66) / den + 1) / 2);
}

// t^3 (c0 -+ t^2 (c1 -+ t^2 c2)), the signs alternating or not, for 0 <=
// t <= 2^-10 (2^116 units), in units, and a bound on its error. It is
// computed in 64 bits on the top limb of t normalised, t = tau 2^a with
// tau in [1/2, 1) and a = 2 - zeros <= -9: tau truncated (3 2^-63 of the
// cube), tau^2 (2^-62), tau^3 (2^-61), the factor, near 1/3 and within two
// units of 2^-65 (2^-62.4), and the final product (2^-60.4) put it within
// 2^-58.9 of the value, and the alignment within a unit more. The bound,
// 2^-58 of the tail and 3 units, leaves room for the callers' series
// rests, below 2^-61 of the tail. Below 2^64 units t^3 is below a unit.
//
// t may stand for t + delta (|delta| < 2^67 units, and t + delta below
// 2^65 units where t is below 2^64): the tail there is the tail at t plus
// t^2 delta, within t^4 |delta| <= 2^-40 |delta| (the derivative is
// t^2 / (1 + t^2)) and a unit for delta^2 t; the product is within two
// units more.
struct Tail {
    Wide value;
    std::uint64_t error;
};

template <bool alternating> Tail cubicTail(std::uint64_t tau, int zeros, const std::uint64_t (&c)[3], SignedWide delta)
{
    if (zeros >= 64)
        return {0, 3};
    const std::uint64_t square = highProduct(tau, tau);
    // t^2 = tau^2 2^(2a); below 2^-64 of the coefficients the level is a
    // unit or nothing, within a unit as the floor is.
    const int squareShift = std::min(2 * zeros - 4, 63);
    const std::uint64_t inner = highProduct(square, c[2]) >> squareShift;
    const std::uint64_t middle = highProduct(square, alternating ? c[1] - inner : c[1] + inner) >> squareShift;
    const std::uint64_t factor = alternating ? c[0] - middle : c[0] + middle;
    const std::uint64_t value = highProduct(highProduct(square, tau), factor);  // tau^3 factor 2^65
    // value 2^(3a - 65) in units of 2^-126, 3a + 61 = 67 - 3 zeros <= 34.
    const Wide tail = (Wide{value} << 64) >> std::min(3 * zeros - 3, 127);
    // t^2 delta = (delta / 16) (square / 2) 2^(2a - 59).
    const auto scaledDelta = static_cast<std::int64_t>(delta >> 4);
    const auto linear = static_cast<std::int64_t>((SignedWide{scaledDelta} * static_cast<std::int64_t>(square >> 1))
                                                  >> std::min(55 + 2 * zeros, 127));
    const std::uint64_t size =
        scaledDelta < 0 ? 0 - static_cast<std::uint64_t>(scaledDelta) : static_cast<std::uint64_t>(scaledDelta);
    return {tail + static_cast<Wide>(SignedWide{linear}), low(tail >> 58) + 3 + (size >> 36) + (delta != 0 ? 3 : 0)};
}

template <bool alternating> Tail cubicTail(Wide t, const std::uint64_t (&c)[3])
{
    const int zeros = std::countl_zero(high(t));
    return zeros < 64 ? cubicTail<alternating>(static_cast<std::uint64_t>((t << zeros) >> 64), zeros, c, 0)
                      : Tail{0, 3};
}

constexpr std::uint64_t arctanTail[3] = {coefficient(1, 3), coefficient(1, 5), coefficient(1, 7)};

// The first attempt at arctan, for 2^-33 <= |x| < 2^68, from one step of
// a table: with c = j/1024 nearest to |x| <= 1, C the grid point nearest
// to X = |x| in (1, 2^10) and for X >= 2^10 through 1/X,
//   |x| <= 1:    atan |x| = atan c + atan t,  t = (|x| - c) / (1 + |x| c),
//   X < 2^10:    atan X = atan C + atan t,    t = (X - C) / (1 + X C),
//   X >= 2^10:   atan X = pi/2 - atan t,      t = 1 / X,
// |t| <= 2^-11, 2^-10 for X > 1 (where the result is above pi/4). For the
// grid's binade 2^g <= X < 2^(g+1) with b bits, |X - C| <= 2^(g-b-1) and
// 1 + X C > 1 + 4^g: 2^-9 / 2, 2^-8 / 5 and 2^(2g-10) / 4^g for g = 0, 1
// and above. Numerators and denominators are exact: x - c and X - C have
// few bits, C in units of 2^(g - 63) below 2^64, and the denominator
// 1 + X C, brought to [1, 2.5) with the numerator, is X's significand
// times C's plus a power of two. atan t = t - t^3 (1/3 - t^2/5 + t^4/7)
// leaves out less than t^9/9 <= 2^-61.5 of the tail, which its bound
// covers. The tail starts from the quotient's first part, with the
// correction to come as delta. Error: the table constant half a unit, pi/2
// a unit, the quotient and the tail as bounded there.
[[gnu::always_inline]] inline bool arctanQuick(const Argument& x, SoftExtended& result)
{
    constexpr int K = trig::stepBits;
    const int g = x.e + 63;  // 2^g <= |x| < 2^(g+1)
    Wide table = 0;
    Wide numerator;
    Wide denominator;
    bool tNegative = false;
    if (g < 0 || (g == 0 && x.m == integerBit)) {
        // |x| = u units, shifted by 30 to 63 bits.
        const Wide u = (Wide{x.m >> (1 - g)} << 64) | (x.m << (g + 63));
        // The halfway points between steps lie on whole top limbs.
        const std::uint64_t j = (high(u) + (std::uint64_t{1} << (61 - K))) >> (62 - K);
        const Wide c = Wide{j} << (126 - K);
        tNegative = u < c;
        numerator = tNegative ? c - u : u - c;
        denominator = wideOne + shiftedLeft(Wide{x.m} * j, g + 63 - K);
        table = fromStep(trig::arctanSteps[j]);
    } else if (g < 10) {
        const int bits = std::min(8, 9 - g);
        const std::uint64_t i = (x.m & ~integerBit) >> (63 - bits);
        const std::uint64_t grid = integerBit + ((2 * i + 1) << (62 - bits));  // C in units of 2^(g - 63)
        tNegative = x.m < grid;
        const std::uint64_t difference = tNegative ? grid - x.m : x.m - grid;
        // (1 + X C) 2^(125 - 2g) = X C 2^(125 - 2g) + 2^(125 - 2g), exact
        // as the grid value is a multiple of 2^54; below 2^126 it is
        // doubled, the numerator with it.
        const Wide half = ((Wide{x.m} * grid) >> 1) + (Wide{1} << (125 - 2 * g));
        const bool doubled = high(half) >> 62 == 0;
        denominator = doubled ? half << 1 : half;
        numerator = Wide{difference} << (doubled ? 63 - g : 62 - g);
        table = fromStep(trig::arctanGrid[(g == 0 ? 0 : 768 - (1 << (10 - g))) + i]);
    } else {
        numerator = Wide{1} << (126 - g);
        denominator = Wide{x.m} << 63;
    }
    // At a step or grid point itself the angle is the table's.
    if (numerator == 0)
        return decideQuick(x.negative, table, 1, -126, result);
    const Quotient t = quotient<4, true>(numerator, denominator);
    const Tail tail = cubicTail<true>(t.tau, t.zeros, arctanTail, t.correction);
    const Wide atanT = t.value() - tail.value;
    Wide angle = tNegative ? table - atanT : table + atanT;
    if (g >= 10)
        angle = low128(fromTable<2>(trig::halfPi)) - angle;
    return decideQuick(x.negative, angle, t.error + tail.error + 2, -126, result);
}

constexpr std::uint64_t tanTail[3] = {coefficient(1, 3), coefficient(2, 15), coefficient(17, 315)};

// The first attempt at the tangent, from one step of the table: with
// c = j/1024 nearest to |r| (j <= 804) and |r| = c + d, |d| <= 2^-11,
//   tan |r| = (T + tan d) / (1 - T tan d),  T = tan c,
// and for odd n the quotient the other way up. tan d = d + d^3 (1/3 +
// 2 d^2/15 + 17 d^4/315) leaves out less than 2^-69 of the tail. r is
// within a unit and a hair (from smallReducedAngle) or 3, so tan d within
// that times 1 + tan^2 d (a unit more) and the tail's bound, the numerator
// within half a unit more for T and the denominator within 6 more for the
// product and a hair for T (without a step both have no error of their
// own). To first order a quotient is off by its relative errors added;
// twice the operands' bounds cover the second order as long as they lie
// below half the operand, and beyond that the result is not decided anyway.
[[gnu::always_inline]] inline bool tanQuick(const Argument& x, SoftExtended& result)
{
    constexpr int K = trig::stepBits;
    bool odd = false;
    bool negative = false;
    const bool small = x.e + 63 <= 20;
    const Wide r = small ? trig::smallReducedAngle(x, odd, negative) : low128(trig::reducedAngle<2>(x, odd, negative));
    const std::uint64_t j = (high(r) + (std::uint64_t{1} << (61 - K))) >> (62 - K);
    const Wide c = Wide{j} << (126 - K);
    const bool dNegative = r < c;
    const Wide d = dNegative ? c - r : r - c;
    const Tail tail = cubicTail<false>(d, tanTail);
    const Wide tanD = d + tail.value;
    const Wide table = fromStep(trig::tanSteps[j]);
    const Wide product = productHigh(table, tanD);
    // tan(c - d) = (T - tan d) / (1 + T tan d) for a step above |r|.
    const Wide numerator = dNegative ? table - tanD : table + tanD;
    const Wide denominator = dNegative ? wideOne + product : wideOne - product;
    const std::uint64_t tanDError = (small ? 1 : 3) + tail.error + 1;
    const std::uint64_t numeratorError = tanDError + (j == 0 ? 0 : 1);
    const std::uint64_t denominatorError = j == 0 ? 0 : tanDError + 7;
    if (!odd) {
        // Without a step the denominator is exactly 1.
        if (j == 0)
            return decideQuick(negative, numerator, numeratorError, -126, result);
        const Quotient q = quotient<14, false>(numerator, denominator);
        return decideQuick(negative, q.value(), q.error + 2 * (numeratorError + denominatorError), -126, result);
    }
    // The numerator to [1, 2): the quotient lies in (1/2, 1 + 2^-10].
    const int length = wideLength(numerator);
    if (length < 66)
        return false;
    const int shift = 127 - length;
    const Quotient q = quotient<14, false>(denominator, numerator << shift);
    const Wide error = q.error + 2 * denominatorError + (Wide{2 * numeratorError} << shift);
    return decideQuick(negative, q.value(), high(error) != 0 ? ~std::uint64_t{0} : low(error), -126 + shift, result);
}

// The usual argument: normal, its integer bit set, and from 2^-33 up to
// below 2^end, so that it goes straight to the first attempt.
bool usual(SoftExtended x, int end, Argument& a)
{
    const X87Format format(x.signExponent(), x.significand());
    const int biased = format.biasedExponent();
    a = {format.negative(), format.significand(), format.exponent()};
    return biased >= bias - 33 && biased < bias + end && (x.significand() & integerBit) != 0;
}

}  // namespace

SoftExtended arctan(SoftExtended x)
{
    Argument a;
    if (!usual(x, 68, a))
        return trig::arctanOther(x);
    SoftExtended quick;
    return arctanQuick(a, quick) ? quick : trig::arctanAgain(a);
}

SoftExtended tan(SoftExtended x)
{
    Argument a;
    if (!usual(x, X87Format::maxBiasedExponent - bias, a))
        return trig::tanOther(x);
    SoftExtended quick;
    return tanQuick(a, quick) ? quick : trig::tanAgain(a);
}

}  // namespace mirror::soft
