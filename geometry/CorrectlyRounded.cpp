#include "CorrectlyRounded.h"

#include <algorithm>

#include "FixedPoint.h"
#include "TrigTables.h"

namespace mirror::soft {

namespace {

using namespace fixed;

constexpr int bias = 16383;
constexpr std::uint64_t integerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t quietBit = std::uint64_t{1} << 62;

// An argument split up: |x| = m 2^e with m's top bit set.
struct Argument {
    bool negative;
    std::uint64_t m;
    int e;
};

template <int N> Wide low128(const Fixed<N>& x) { return (Wide{x[1]} << 64) | x[0]; }

// v * 2^exponent rounded to the extended format (v in units).
template <int N> SoftExtended toExtended(bool negative, const Fixed<N>& v, int exponent)
{
    const int length = bitLength(v);
    if (length == 0)
        return SoftExtended::fromBits(negative ? 0x8000 : 0, 0);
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

// decide for the first attempts, on the bits: v (at least 2^64 units) is
// m 2^drop + rest, m its top 64 bits. Every value within error of it rounds
// as v does when error < half = 2^(drop-1) and
//   rest + error < half   (all round down to m: a value below m 2^drop
//                          still lies above (m - 1/2) 2^drop), or
//   rest > half + error   (all round up to m + 1),
// leaving out the two edges where the interval reaches the next binade
// (m = 2^63 below, m = 2^64 - 1 above) and results outside the normal
// range; there and for a larger error the caller tries again.
bool decideQuick(bool negative, const Fixed<2>& v, const Fixed<2>& error, int exponent, SoftExtended& result)
{
    const int length = bitLength(v);
    if (length <= 64 || error[1] != 0)
        return false;
    const int drop = length - 64;
    const Wide value = low128(v);
    auto m = static_cast<std::uint64_t>(value >> drop);
    const Wide rest = value & ((Wide{1} << drop) - 1);
    const Wide half = Wide{1} << (drop - 1);
    const Wide e = error[0];
    if (e >= half)
        return false;
    if (rest + e < half) {
        if (m == integerBit && rest < e)
            return false;
    } else if (rest > half + e) {
        if (m == ~std::uint64_t{0})
            return false;
        ++m;
    } else {
        return false;
    }
    const int biased = exponent + drop + 63 + bias;
    if (biased <= 0 || biased >= 0x7FFF)
        return false;
    result = SoftExtended::fromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased), m);
    return true;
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

// num / den (< 1) in 128-bit fixed point, truncated: at compile time.
constexpr Fixed<2> ratio(std::uint64_t num, std::uint64_t den)
{
    Wide quotient = 0;
    Wide rest = num;
    for (int bit = 0; bit < fractionBits<2>; ++bit) {
        rest <<= 1;
        quotient <<= 1;
        if (rest >= den) {
            rest -= den;
            quotient |= 1;
        }
    }
    Fixed<2> x{};
    x[0] = static_cast<std::uint64_t>(quotient);
    x[1] = static_cast<std::uint64_t>(quotient >> 64);
    return x;
}

// |x - y| and whether y > x.
Fixed<2> distance(const Fixed<2>& x, const Fixed<2>& y, bool& negative)
{
    bool below = false;
    const Fixed<2> d = sub(x, y, &below);
    negative = below;
    return below ? sub(Fixed<2>{}, d) : d;
}

// The table step nearest to v in [0, 1]: round(256 v), read from the top
// limb (the low limb lies below the rounding position).
std::uint64_t nearestStep(const Fixed<2>& v) { return (v[1] + (std::uint64_t{1} << 53)) >> 54; }

Fixed<2> step(std::uint64_t j)
{
    Fixed<2> c{};
    c[1] = j << 54;
    return c;
}

// The coefficients of a series factor c0 -+ s (c1 -+ s (c2 -+ ... c6)),
// in 128-bit fixed point and their top 64 bits (units of 2^-64).
struct SeriesFactor {
    Fixed<2> wide[7];
    std::uint64_t narrow[7];
};

constexpr SeriesFactor seriesFactor(const std::uint64_t (&num)[7], const std::uint64_t (&den)[7])
{
    SeriesFactor factor{};
    for (int k = 0; k < 7; ++k) {
        factor.wide[k] = ratio(num[k], den[k]);
        factor.narrow[k] = (factor.wide[k][1] << 2) | (factor.wide[k][0] >> 62);
    }
    return factor;
}

// The factor's value for s <= 2^-16, within 2^-110: the levels from c3
// inwards in 64 bits (off by about 2^-63, which reaches the value times
// s^3 <= 2^-48), the outer three in 128 (a unit each, and the constants a
// unit each). The callers multiply it by t s <= 2^-24 before it counts, so
// that it adds under a unit.
template <bool alternating> Fixed<2> evaluate(const SeriesFactor& factor, const Fixed<2>& s)
{
    const std::uint64_t sNarrow = (s[1] << 18) | (s[0] >> 46);  // s * 2^80
    std::uint64_t p = factor.narrow[6];
    for (int k = 5; k >= 3; --k) {
        const auto term = static_cast<std::uint64_t>((Wide{sNarrow} * p) >> 80);
        p = alternating ? factor.narrow[k] - term : factor.narrow[k] + term;
    }
    Fixed<2> wide{};
    wide[0] = p << 62;
    wide[1] = p >> 2;
    for (int k = 2; k >= 0; --k)
        wide = alternating ? sub(factor.wide[k], mul(s, wide)) : add(factor.wide[k], mul(s, wide));
    return wide;
}

// The first attempt at arctan, for 2^-33 <= |x| < 2^32, in 128-bit fixed
// point (units of 2^-126), from one step of atan(j/256):
//   |x| <= 1:  atan x = atan c + atan t,         t = (x - c) / (1 + x c),
//   |x| > 1:   atan x = pi/2 - atan c - atan t,  t = (1 - c x) / (x + c),
// with c = j/256 nearest to x or 1/x, so |t| <= 2^-9 (a little more for
// 1/x, whose j comes from a double quotient). Numerator and denominator are
// exact; for |x| > 1 both are taken times 2^-g, |x| = X 2^g with X in [1, 2).
// atan t = t - t^3/3 + ... + t^15/15, whose rest is below 2^-136 for
// |t| <= 2^-8, in Horner form on t^2. Error: the table constants a unit
// each, the reciprocal a few units times |t|, the quotient, the square and
// the series a unit each: within 8 units, and 32 are allowed.
bool arctanQuick(const Argument& x, SoftExtended& result)
{
    constexpr int F = fractionBits<2>;
    const int g = x.e + 63;  // 2^g <= |x| < 2^(g+1)
    if (g >= 32)
        return false;
    const bool aboveOne = g > 0 || (g == 0 && x.m != integerBit);
    std::uint64_t j;
    Fixed<2> numerator;
    Fixed<2> denominator;
    bool tNegative = false;
    if (!aboveOne) {
        const Fixed<2> u = shiftLeft(fromUnit<2>(x.m), F + x.e);
        j = nearestStep(u);
        numerator = distance(u, step(j), tNegative);
        denominator = add(one<2>(), mulSmall(u, j, 8));
    } else {
        const Fixed<2> big = shiftLeft(fromUnit<2>(x.m), F - 63);  // X
        const double inverse = 0x1p71 / static_cast<double>(x.m) / static_cast<double>(std::uint64_t{1} << g);
        j = std::min<std::uint64_t>(256, static_cast<std::uint64_t>(inverse + 0.5));
        numerator = distance(shiftLeft(fromUnit<2>(1), F - g), mulSmall(big, j, 8), tNegative);
        denominator = add(big, shiftRight(step(j), g));
    }
    const Fixed<2> t = mul(numerator, roughReciprocal(denominator));
    const Fixed<2> square = mul(t, t);
    static constexpr SeriesFactor inverseOdd = seriesFactor({1, 1, 1, 1, 1, 1, 1}, {3, 5, 7, 9, 11, 13, 15});
    const Fixed<2> series = sub(t, mul(mul(t, square), evaluate<true>(inverseOdd, square)));
    const Fixed<2> table = fromTable<2>(trig::arctanSteps[j]);
    Fixed<2> angle = tNegative ? sub(table, series) : add(table, series);
    if (aboveOne)
        angle = sub(fromTable<2>(trig::halfPi), angle);
    return decideQuick(x.negative, angle, fromUnit<2>(32), -F, result);
}

// frac(|x| 2/pi) and the parity of its integer part, from the words of 2/pi
// that reach the fraction's N + 1 limbs (Payne and Hanek): each word times
// m is an exact 128-bit product, placed at its weight; the words below the
// fraction add less than a unit.
template <int N> void reduce(const Argument& x, bool& odd, Fixed<N + 1>& fraction)
{
    constexpr int limbs = N + 2;  // one integer limb, N + 1 fraction limbs
    std::uint64_t sum[limbs] = {};
    const int first = x.e > 128 ? (x.e - 128) / 64 + 1 : 0;
    for (int i = first; i < trig::twoOverPiWords; ++i) {
        int shift = x.e + 64 * (N - i);  // weight of the product's lowest bit
        if (shift <= -128)
            break;
        Wide product = Wide{x.m} * trig::twoOverPi[i];
        if (shift < 0) {
            product >>= -shift;
            shift = 0;
        }
        const int word = shift / 64;
        const int bit = shift % 64;
        const auto low = static_cast<std::uint64_t>(product);
        const auto high = static_cast<std::uint64_t>(product >> 64);
        const std::uint64_t parts[3] = {low << bit, (high << bit) | (bit != 0 ? low >> (64 - bit) : 0),
                                        bit != 0 ? high >> (64 - bit) : 0};
        Wide carry = 0;
        for (int w = word; w < limbs; ++w) {
            carry += Wide{sum[w]} + (w - word < 3 ? parts[w - word] : 0);
            sum[w] = static_cast<std::uint64_t>(carry);
            carry >>= 64;
        }
    }
    odd = (sum[limbs - 1] & 1) != 0;
    for (int i = 0; i < N + 1; ++i)
        fraction[i] = sum[i];
}

// The same for |x| < 2^31, in units of 2^-192: m times the first four words
// of 2/pi, C = 2/pi 2^256 truncated, is P = x 2/pi 2^(256 - e) to within
// x 2^-256 < 2^-225. Its bits below s = 256 - e are the fraction, bit s the
// parity of the integer part.
void reduceSmall(const Argument& x, bool& odd, Fixed<3>& fraction)
{
    std::uint64_t p[6] = {};
    Wide carry = 0;
    for (int i = 0; i < 4; ++i) {
        carry += Wide{x.m} * trig::twoOverPi[3 - i];
        p[i] = static_cast<std::uint64_t>(carry);
        carry >>= 64;
    }
    p[4] = static_cast<std::uint64_t>(carry);
    const int s = 256 - x.e;
    const int low = s - 192;
    const int word = low / 64;
    const int bit = low % 64;
    for (int i = 0; i < 3; ++i)
        fraction[i] = bit == 0 ? p[word + i] : (p[word + i] >> bit) | (p[word + i + 1] << (64 - bit));
    odd = ((p[s / 64] >> (s % 64)) & 1) != 0;
}

// |r| for tan x, |x| >= 2^-33: with |x| 2/pi = n + f, |f| <= 1/2, r = f pi/2,
// within 3 units. odd tells the parity of n; for x > 0 the tangent's sign
// is that of f for even n, the opposite for odd n.
template <int N> Fixed<N> reducedAngle(const Argument& x, bool& odd, bool& negative)
{
    odd = false;
    Fixed<N + 1> f{};
    if constexpr (N == 2) {
        if (x.e + 63 < 31)
            reduceSmall(x, odd, f);
        else
            reduce<N>(x, odd, f);
    } else {
        reduce<N>(x, odd, f);
    }
    const bool fNegative = (f[N] & integerBit) != 0;
    if (fNegative) {
        f = sub(Fixed<N + 1>{}, f);
        odd = !odd;
    }
    negative = x.negative != (odd != fNegative);
    // f in units of 2^-(64 N + 64), to units of 2^-F.
    Fixed<N> angle;
    for (int i = 0; i < N; ++i)
        angle[i] = f[i + 1];
    return mul(shiftRight(angle, 2), fromTable<N>(trig::halfPi));
}

// The tangent numerator / denominator, each within 128 units, with the sign
// given. Below 9 bits either is too coarse: on the last attempt the result
// is then zero.
template <int N, bool rough = false>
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
    const Fixed<N> inverse = rough ? roughReciprocal(normalized(denominator, denominatorLength))
                                   : reciprocal(normalized(denominator, denominatorLength));
    const Fixed<N> q = mul(normalized(numerator, numeratorLength), inverse);
    // 128 units relative to each operand, a few for the quotient itself.
    // The rough reciprocal is off by up to 18 units more, which the first
    // two terms cover: each is at least 2^-119 of q >= 2^125 units.
    Fixed<N> error = add(shiftRight(q, numeratorLength - 9), shiftRight(q, denominatorLength - 9));
    error = add(error, fromUnit<N>(16));
    if constexpr (rough)
        return decideQuick(negative, q, error, -F + numeratorLength - denominatorLength, result);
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

// The first attempt at the tangent, in 128-bit fixed point, from one step
// of tan(j/256): with c = j/256 nearest to |r| (j <= 201) and |r| = c + d,
// |d| <= 2^-9,
//   tan |r| = (T + tan d) / (1 - T tan d),  T = tan c,
// and for odd n the quotient the other way up. tan d = d + d^3/3 + ... +
// 929569 d^15/638512875 in Horner form on d^2, whose rest is below 2^-130
// for |d| <= 2^-8. Both parts are within 8 units: r within 3 (so tan d and
// the product T tan d within 6), T, the series and the product a unit each.
bool tanQuick(const Argument& x, SoftExtended& result)
{
    bool odd = false;
    bool negative = false;
    const Fixed<2> angle = reducedAngle<2>(x, odd, negative);
    const std::uint64_t j = nearestStep(angle);
    bool dNegative = false;
    const Fixed<2> d = distance(angle, step(j), dNegative);
    const Fixed<2> square = mul(d, d);
    static constexpr SeriesFactor coefficients =
        seriesFactor({1, 2, 17, 62, 1382, 21844, 929569}, {3, 15, 315, 2835, 155925, 6081075, 638512875});
    const Fixed<2> tanD = add(d, mul(mul(d, square), evaluate<false>(coefficients, square)));
    const Fixed<2> table = fromTable<2>(trig::tanSteps[j]);
    const Fixed<2> product = mul(table, tanD);
    // tan(c - d) = (T - tan d) / (1 + T tan d) for a step above |r|.
    const Fixed<2> sum = dNegative ? sub(table, tanD) : add(table, tanD);
    const Fixed<2> rest = dNegative ? add(one<2>(), product) : sub(one<2>(), product);
    return odd ? roundQuotient<2, true>(negative, rest, sum, false, result)
               : roundQuotient<2, true>(negative, sum, rest, false, result);
}

// NaN operands as the x87 treats them: quietened, or the default NaN for
// the unsupported encodings.
bool nanResult(SoftExtended x, SoftExtended& result)
{
    if (!isNaN(x))
        return false;
    const bool realNaN = (x.signExponent() & 0x7FFF) == 0x7FFF && (x.significand() & integerBit) != 0;
    result = realNaN ? SoftExtended::fromBits(x.signExponent(), x.significand() | quietBit)
                     : SoftExtended::fromBits(0xFFFF, integerBit | quietBit);
    return true;
}

Argument split(SoftExtended x)
{
    const int biased = x.signExponent() & 0x7FFF;
    const int shift = std::countl_zero(x.significand());
    return {(x.signExponent() & 0x8000) != 0, x.significand() << shift, (biased == 0 ? 1 : biased) - bias - 63 - shift};
}

// Below 2^-33 both functions round to x itself: they differ from x by less
// than |x|^3/3, under half a unit in the last place of x.
bool tiny(const Argument& x) { return x.e + 63 < -33; }

}  // namespace

SoftExtended arctan(SoftExtended x)
{
    SoftExtended result;
    if (nanResult(x, result))
        return result;
    const bool negative = (x.signExponent() & 0x8000) != 0;
    const SoftExtended halfPi = SoftExtended::fromBits(negative ? 0xBFFF : 0x3FFF, 0xC90FDAA22168C235);
    if (isInfinite(x))
        return halfPi;
    if (x.significand() == 0)
        return x;
    const Argument a = split(x);
    if (tiny(a))
        return roundPack(a.negative, a.e, a.m);
    // From 2^68 on pi/2 - atan x < 2^-68, nearer to pi/2 rounded than the
    // midpoint below it (0.037 units in the last place away).
    if (a.e + 63 >= 68)
        return halfPi;
    if (!arctanQuick(a, result) && !arctanAt<2>(a, false, result))
        arctanAt<4>(a, true, result);
    return result;
}

SoftExtended tan(SoftExtended x)
{
    SoftExtended result;
    if (nanResult(x, result))
        return result;
    if (isInfinite(x))
        return SoftExtended::fromBits(0xFFFF, integerBit | quietBit);
    if (x.significand() == 0)
        return x;
    const Argument a = split(x);
    if (tiny(a))
        return roundPack(a.negative, a.e, a.m);
    if (!tanQuick(a, result) && !tanAt<2>(a, false, result))
        tanAt<4>(a, true, result);
    return result;
}

}  // namespace mirror::soft
