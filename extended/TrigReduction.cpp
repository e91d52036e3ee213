// The tangent's argument reduction: x = n pi/2 + r, |r| <= pi/4, with the
// parity of n and the sign of the tangent.
//   x = 10     -> n = 6, r = 0.575222039230620284..., tan 10 = tan r
//   x = 1e22   -> n odd, r = 0.550618934235809645..., tan x = -1/tan r
#include "TrigReduction.h"

#include "TrigTables.h"

namespace mirror::soft::trig {

namespace {

using namespace fixed;

std::uint64_t high(Wide v) { return static_cast<std::uint64_t>(v >> 64); }
std::uint64_t low(Wide v) { return static_cast<std::uint64_t>(v); }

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

}  // namespace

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
    const bool fNegative = (f[N] >> 63) != 0;  // f as a two's complement fraction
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

template Fixed<2> reducedAngle<2>(const Argument& x, bool& odd, bool& negative);
template Fixed<4> reducedAngle<4>(const Argument& x, bool& odd, bool& negative);

// |r| for tan x, 2^-33 <= |x| < 2^21, in units, by x - n pi/2 with the
// nearest n (Cody and Waite): below 1/2, n = 0 and r = x. Else n comes
// from the top word of 2/pi, within 2^(g-62) of |x| 2/pi, so that |r| <=
// pi/4 + 2^-41. In units of 2^-190, x - n P with P = pi/2 2^190 truncated
// is r to within n < 2^21 units; as |r| < 2^190 its low 192 bits tell it,
// and its top 128 bits (units of 2^-126) are |r| within a unit and
// 2^-43. odd and negative as from reducedAngle.
Wide smallReducedAngle(const Argument& x, bool& odd, bool& negative)
{
    const int g = x.e + 63;
    if (g < -1) {
        odd = false;
        negative = x.negative;
        return Wide{x.m} << (g + 63);
    }
    const Wide scaled = Wide{x.m} * trig::twoOverPi[0];
    const auto n = static_cast<std::uint64_t>((Wide{high(scaled)} + (std::uint64_t{1} << (62 - g))) >> (63 - g));
    // n P mod 2^192 from the top three limbs of the 256-bit pi/2.
    const Wide p0 = Wide{n} * trig::halfPi[1];
    const Wide p1 = Wide{n} * trig::halfPi[2];
    const Wide productLow = p0 + (Wide{low(p1)} << 64);
    const std::uint64_t productHigh = high(p1) + n * trig::halfPi[3] + (productLow < p0 ? 1 : 0);
    // |x| 2^190 mod 2^192 is m 2^s, s = g + 127 in [126, 147].
    const int s = g + 127;
    const Wide xLow = s < 128 ? Wide{x.m << (s - 64)} << 64 : 0;
    const std::uint64_t xHigh = s < 128 ? x.m >> (128 - s) : x.m << (s - 128);
    Wide restLow = xLow - productLow;
    std::uint64_t restHigh = xHigh - productHigh - (xLow < productLow ? 1 : 0);
    const bool rNegative = (restHigh >> 63) != 0;
    if (rNegative) {
        restHigh = ~restHigh + (restLow == 0 ? 1 : 0);
        restLow = -restLow;
    }
    odd = (n & 1) != 0;
    negative = x.negative != (odd != rNegative);
    return (Wide{restHigh} << 64) | high(restLow);
}

}  // namespace mirror::soft::trig
