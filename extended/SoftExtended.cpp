/*
 * Carries out arithmetic, conversions and comparison on 80-bit extended values with integers
 * alone. An operation splits its operands into kind, sign, exponent and a normalized significand,
 * settles NaNs, infinities and zeros first, and then computes the finite case in 128 bits, folding
 * any inexact tail into the lowest bit. That intermediate goes to roundPack, the one place where
 * extended results are rounded and range-checked. Nothing throws and no state is kept: an invalid
 * operation comes back as a NaN, an overflow as an infinity, and an integer out of range as false,
 * which the callers in mirror::ext turn into exceptions.
 */
#include "SoftExtended.h"

#include <bit>
#include <cstring>
#include <utility>

#include "BitCast.h"
#include "X87Format.h"

namespace mirror::soft {

namespace {

using ext::X87Format;
constexpr int bias = X87Format::exponentBias;
constexpr int maxBiased = X87Format::maxBiasedExponent;
// Besides marking the leading bit, this is 2^63: one half of a dropped 64-bit word in the rounding
// tests, and the sign bit of a double.
constexpr std::uint64_t integerBit = X87Format::integerBit;
constexpr std::uint64_t quietBit = X87Format::quietBit;

// Unsupported is an encoding that is neither a finite number nor has its integer bit set.
// Arithmetic answers it with the default NaN, and isNaN counts it as a NaN.
enum class Kind { Zero, Finite, Infinite, NaN, Unsupported };

// A finite nonzero value is sig * 2^exponent with sig's top bit set.
struct Unpacked {
    Kind kind;
    bool negative;
    // Meaningful for Finite only; the other kinds carry 0 here.
    int exponent;
    // For NaNs the significand as stored, so that propagateNaN can compare quiet bits and
    // payloads.
    std::uint64_t sig;
};

Unpacked unpack(SoftExtended x)
{
    const X87Format format(x.signExponent(), x.significand());
    const bool negative = format.negative();
    const std::uint64_t m = format.significand();
    if (!format.isFiniteNumber()) {
        if (!format.hasIntegerBit())
            return {Kind::Unsupported, negative, 0, m};
        return {format.isInfinity() ? Kind::Infinite : Kind::NaN, negative, 0, m};
    }
    if (m == 0)
        return {Kind::Zero, negative, 0, 0};
    // Denormals are normalized too, so the arithmetic needs no case for them: m = 1 becomes 2^63
    // with the exponent lowered by 63.
    const int shift = std::countl_zero(m);
    return {Kind::Finite, negative, format.exponent() - shift, m << shift};
}

// Packs the fields as given; rounding and range checks must already be done.
SoftExtended signed_(bool negative, int biased, std::uint64_t sig)
{
    const X87Format format = X87Format::fromFields(negative, biased, sig);
    return SoftExtended::fromBits(format.signAndExponent(), format.significand());
}

SoftExtended zero(bool negative) { return signed_(negative, 0, 0); }
SoftExtended infinity(bool negative) { return signed_(negative, maxBiased, integerBit); }
SoftExtended defaultNaN() { return signed_(true, maxBiased, integerBit | quietBit); }

SoftExtended quiet(SoftExtended x) { return SoftExtended::fromBits(x.signExponent(), x.significand() | quietBit); }

// The x87 choice between two operands of which one at least is a NaN: a
// quiet NaN before a signalling one, else the larger significand, else the
// positive one; the result is quiet.
SoftExtended propagateNaN(SoftExtended x, Unpacked ux, SoftExtended y, Unpacked uy)
{
    if (ux.kind != Kind::NaN)
        return quiet(y);
    if (uy.kind != Kind::NaN)
        return quiet(x);
    const bool quietX = (ux.sig & quietBit) != 0;
    const bool quietY = (uy.sig & quietBit) != 0;
    if (quietX != quietY)
        return quiet(quietX ? x : y);
    if (ux.sig != uy.sig)
        return quiet(ux.sig > uy.sig ? x : y);
    // Both exponent fields are at their maximum here, so the smaller word is the one with the sign
    // bit clear.
    return quiet(x.signExponent() < y.signExponent() ? x : y);
}

// Shifts right, keeping whether anything nonzero was shifted out in the
// lowest bit (the value rounded to odd at the new scale).
Wide shiftRightJam(Wide value, int shift)
{
    // Shifts of 128 or more are undefined on a 128-bit integer, hence the separate cases. The jam
    // in small: 0b1011 shifted by 2 gives 0b10, and the lost 0b11 turns it into 0b11.
    if (shift <= 0)
        return value;
    if (shift >= 128)
        return value != 0 ? 1 : 0;
    const Wide lost = value & ((Wide{1} << shift) - 1);
    return (value >> shift) | (lost != 0 ? 1 : 0);
}

// Gives 128 for zero, a count that roundPack could not shift by.
int leadingZeros(Wide value)
{
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(value));
}

// x + y, or x - y with negateY.
SoftExtended addSigned(SoftExtended x, SoftExtended y, bool negateY)
{
    Unpacked a = unpack(x);
    Unpacked b = unpack(y);
    if (a.kind == Kind::Unsupported || b.kind == Kind::Unsupported)
        return defaultNaN();
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return propagateNaN(x, a, y, b);
    // Flipped only after the NaN case, so a subtraction hands on a NaN operand with its own sign.
    b.negative = b.negative != negateY;
    if (a.kind == Kind::Infinite || b.kind == Kind::Infinite) {
        if (a.kind == Kind::Infinite && b.kind == Kind::Infinite)
            return a.negative == b.negative ? infinity(a.negative) : defaultNaN();
        return infinity(a.kind == Kind::Infinite ? a.negative : b.negative);
    }
    // y's sign already includes the negation: -0 - +0 gives -0, while +0 + -0 gives +0.
    if (a.kind == Kind::Zero && b.kind == Kind::Zero)
        return zero(a.negative && b.negative);
    if (a.kind == Kind::Zero)
        return roundPack(b.negative, b.exponent, b.sig);
    if (b.kind == Kind::Zero)
        return roundPack(a.negative, a.exponent, a.sig);

    // The signs travel with the swap, so the result takes the sign of the larger magnitude, and
    // neither the alignment shift nor the difference can go negative.
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.sig < b.sig))
        std::swap(a, b);
    // |a| >= |b|. Both significands sit at bits 62..125 before the smaller
    // one is aligned: the sum stays below 2^127, and what the alignment
    // drops is kept as a sticky bit far below the rounding position.
    const Wide big = Wide{a.sig} << 62;
    // The 62 zero bits below b.sig make alignments up to 62 exact; only beyond that can the sticky
    // bit be set.
    const Wide small = shiftRightJam(Wide{b.sig} << 62, a.exponent - b.exponent);
    if (a.negative == b.negative)
        return roundPack(a.negative, a.exponent - 62, big + small);
    const Wide difference = big - small;
    // Exact cancellation gives +0 whatever the operand signs, and roundPack must not be given a
    // zero.
    if (difference == 0)
        return zero(false);
    return roundPack(a.negative, a.exponent - 62, difference);
}

}  // namespace

// Rounds sig * 2^exponent to nearest, ties to even. sig must be nonzero, and an inexact value must
// have its lowest bit set so that it cannot pass for a tie. For sig = 1 and exponent = 0 the shift
// is 127, biased becomes bias and kept is 2^63, which is 1.0.
SoftExtended roundPack(bool negative, int exponent, Wide sig)
{
    const int shift = leadingZeros(sig);
    sig <<= shift;
    exponent -= shift;
    // sig in [2^127, 2^128): the leading bit has the biased exponent below.
    int biased = exponent + 127 + bias;
    if (biased < 1) {
        // Below the normal range the scale stays that of exponent 1.
        sig = shiftRightJam(sig, 1 - biased);
        // Field 0 has the same scale as field 1, hence the shift by 1 - biased above. Shifting
        // before the rounding below means a denormal is rounded once, at its final precision.
        biased = 0;
    }
    auto kept = static_cast<std::uint64_t>(sig >> 64);
    const auto rest = static_cast<std::uint64_t>(sig);
    // rest is the dropped half of the word, so 2^63 is an exact tie, and it rounds up only when
    // kept is odd.
    if (rest > integerBit || (rest == integerBit && (kept & 1) != 0)) {
        ++kept;
        // An all-ones significand wrapped around: the value is now the next power of two.
        if (kept == 0) {
            kept = integerBit;
            ++biased;
        }
    }
    if (biased == 0 && (kept & integerBit) != 0)
        biased = 1;  // a denormal rounded up to the smallest normal
    // Tested after the carry, since rounding up the largest finite value also overflows.
    if (biased >= maxBiased)
        return infinity(negative);
    return signed_(negative, biased, kept);
}

SoftExtended add(SoftExtended x, SoftExtended y) { return addSigned(x, y, false); }
SoftExtended sub(SoftExtended x, SoftExtended y) { return addSigned(x, y, true); }

SoftExtended mul(SoftExtended x, SoftExtended y)
{
    const Unpacked a = unpack(x);
    const Unpacked b = unpack(y);
    if (a.kind == Kind::Unsupported || b.kind == Kind::Unsupported)
        return defaultNaN();
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return propagateNaN(x, a, y, b);
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::Infinite || b.kind == Kind::Infinite) {
        if (a.kind == Kind::Zero || b.kind == Kind::Zero)
            return defaultNaN();
        return infinity(negative);
    }
    if (a.kind == Kind::Zero || b.kind == Kind::Zero)
        return zero(negative);
    // The product of two 64-bit significands fits in 128 bits exactly, so roundPack does the only
    // rounding.
    return roundPack(negative, a.exponent + b.exponent, Wide{a.sig} * b.sig);
}

SoftExtended div(SoftExtended x, SoftExtended y)
{
    const Unpacked a = unpack(x);
    const Unpacked b = unpack(y);
    if (a.kind == Kind::Unsupported || b.kind == Kind::Unsupported)
        return defaultNaN();
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return propagateNaN(x, a, y, b);
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::Infinite)
        return b.kind == Kind::Infinite ? defaultNaN() : infinity(negative);
    if (b.kind == Kind::Infinite)
        return zero(negative);
    // mirror::ext::div raises its exceptions for a zero divisor before it gets here; direct
    // callers get the NaN or the infinity.
    if (b.kind == Kind::Zero)
        return a.kind == Kind::Zero ? defaultNaN() : infinity(negative);
    if (a.kind == Kind::Zero)
        return zero(negative);

    // The dividend is placed so that the first quotient word lies in
    // [2^63, 2^64); a second word and the remainder's sticky bit follow.
    const int shift = a.sig >= b.sig ? 63 : 64;
    // For 1 / 1 both significands are 2^63, the shift is 63 and high is 2^63. With a.sig below
    // b.sig the ratio exceeds 1/2, so a shift of 64 still gives a full first word.
    const Wide dividend = Wide{a.sig} << shift;
    const Wide high = dividend / b.sig;
    const Wide remainder = dividend % b.sig;
    // The remainder is below b.sig and so below 2^64; the shift loses nothing.
    const Wide next = remainder << 64;
    const Wide low = next / b.sig;
    const bool sticky = next % b.sig != 0;
    const Wide quotient = (high << 64) | low | (sticky ? 1 : 0);
    return roundPack(negative, a.exponent - b.exponent - shift - 64, quotient);
}

SoftExtended sqrt(SoftExtended x)
{
    const Unpacked a = unpack(x);
    if (a.kind == Kind::Unsupported)
        return defaultNaN();
    if (a.kind == Kind::NaN)
        return quiet(x);
    // Comes before the sign test, so that the root of -0 is -0 and not a NaN.
    if (a.kind == Kind::Zero)
        return x;
    if (a.negative)
        return defaultNaN();
    if (a.kind == Kind::Infinite)
        return x;

    // x = m 2^e with e even and m < 2^65; the root of m 2^68 is taken bit
    // by bit (67 bits, at least 66 of them significant) with its remainder.
    const bool odd = (a.exponent & 1) != 0;
    // An odd exponent lends one factor of two to m, leaving e even so that it can be halved. For x
    // = 4, sig is 2^63 and the exponent -61, so m = 2^64 and e = -62; the root is 2^66, scaled by
    // 2^-65, which is 2.
    const Wide m = odd ? Wide{a.sig} << 1 : Wide{a.sig};
    const int e = odd ? a.exponent - 1 : a.exponent;
    Wide root = 0;
    Wide remainder = 0;
    // Each round brings down two bits of m, zeros once bit is negative, and settles one bit of the
    // root. remainder stays the part of m read so far minus root squared.
    for (int bit = 64; bit >= -68; bit -= 2) {
        const Wide pair = bit >= 0 ? (m >> bit) & 3 : 0;
        remainder = (remainder << 2) | pair;
        // Appending a 1 to root r adds (2r + 1)^2 - (2r)^2 = 4r + 1 to the square.
        const Wide trial = (root << 2) | 1;
        root <<= 1;
        if (remainder >= trial) {
            remainder -= trial;
            root |= 1;
        }
    }
    // With at least 66 bits in the root, its lowest bit lies below the half position and can hold
    // the sticky bit.
    return roundPack(false, (e - 68) / 2, root | (remainder != 0 ? 1 : 0));
}

double toDouble(SoftExtended x)
{
    const Unpacked a = unpack(x);
    const std::uint64_t sign = a.negative ? integerBit : 0;
    switch (a.kind) {
    case Kind::Unsupported:
        return bitCast<double>(std::uint64_t{0xFFF8000000000000});
    case Kind::NaN:
        // Keeps the sign and the upper payload bits, and sets the quiet bit.
        return bitCast<double>(sign | 0x7FF8000000000000 | ((a.sig & ~integerBit) >> 11));
    case Kind::Infinite:
        return bitCast<double>(sign | 0x7FF0000000000000);
    case Kind::Zero:
        return bitCast<double>(sign);
    case Kind::Finite:
        break;
    }
    // The double's biased exponent of the leading bit; below 1 the scale
    // stays that of 1 (double denormals).
    const int biased = a.exponent + 63 + 1023;
    // 11 bits go to reduce 64 to 53; a double denormal loses one more for each step below biased
    // exponent 1.
    const int shift = 11 + (biased < 1 ? 1 - biased : 0);
    std::uint64_t kept = 0;
    std::uint64_t rest = a.sig;
    std::uint64_t half = 0;
    if (shift < 64) {
        kept = a.sig >> shift;
        rest = a.sig & ((std::uint64_t{1} << shift) - 1);
        half = std::uint64_t{1} << (shift - 1);
    } else if (shift == 64) {
        // The value is at least half the smallest double denormal. Exactly half ties to 0,
        // anything above rounds to 1, and larger shifts leave zero.
        half = integerBit;
    }
    if (shift <= 64 && (rest > half || (rest == half && (kept & 1) != 0)))
        ++kept;
    if (biased < 1)  // a carry into 2^52 makes it the smallest normal
        return bitCast<double>(sign | kept);
    // kept in [2^52, 2^53]; 2^53 is the next binade.
    const int exponent = kept >> 53 != 0 ? biased + 1 : biased;
    // Checked after the rounding carry, which can itself push the exponent out of range.
    if (exponent >= 0x7FF)
        return bitCast<double>(sign | 0x7FF0000000000000);
    const std::uint64_t fraction = (kept >> 53 != 0 ? kept >> 1 : kept) & 0xFFFFFFFFFFFFF;
    return bitCast<double>(sign | (static_cast<std::uint64_t>(exponent) << 52) | fraction);
}

SoftExtended::SoftExtended(double value)
{
    const auto bits = bitCast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFF;
    // Finite doubles convert exactly: the 52 fraction bits move up by 11 to sit just below the
    // integer bit, and double denormals become normal values, a fraction of 1 being 2^-1074.
    if (biased == 0x7FF) {
        *this =
            fraction == 0 ? infinity(negative) : signed_(negative, maxBiased, integerBit | quietBit | (fraction << 11));
    } else if (biased == 0) {
        *this = fraction == 0 ? zero(negative) : roundPack(negative, -1074, fraction);
    } else {
        *this = signed_(negative, biased - 1023 + bias, integerBit | (fraction << 11));
    }
}

SoftExtended::SoftExtended(long double value)
{
#if __LDBL_MANT_DIG__ == 64
    const X87Format format = X87Format::load(value);
    sig = format.significand();
    se = format.signAndExponent();
#elif __LDBL_MANT_DIG__ == 53
    *this = SoftExtended(static_cast<double>(value));
#else
    static_assert(__LDBL_MANT_DIG__ == 113 && std::endian::native == std::endian::little,
                  "long double is neither the x87 format, a double nor little-endian binary128");
    {
        Wide bits;
        std::memcpy(&bits, &value, sizeof bits);
        const bool negative = (bits >> 127) != 0;
        // binary128's exponent field is the x87's: 15 bits, the same bias.
        const int biased = static_cast<int>((bits >> 112) & maxBiased);
        const Wide fraction = bits & ((Wide{1} << 112) - 1);
        if (biased == maxBiased) {
            *this = fraction == 0
                ? infinity(negative)
                : signed_(negative, maxBiased, integerBit | quietBit | static_cast<std::uint64_t>(fraction >> 50));
        } else if (biased == 0 && fraction == 0) {
            *this = zero(negative);
        } else {
            // A denormal has no implicit leading bit and uses the scale of exponent field 1. Up to
            // 113 bits go into 64, so this conversion can round.
            const Wide m = biased == 0 ? fraction : fraction | (Wide{1} << 112);
            *this = roundPack(negative, (biased == 0 ? 1 : biased) - bias - 112, m);
        }
    }
#endif
}

SoftExtended SoftExtended::fromInt64(std::int64_t value)
{
    // Zero has no leading bit for roundPack to normalize.
    if (value == 0)
        return SoftExtended();
    // Negating in unsigned arithmetic keeps the most negative value defined.
    auto magnitude = static_cast<std::uint64_t>(value);
    if (value < 0)
        magnitude = 0u - magnitude;
    // The magnitude is at most 2^63, so it fits the significand and the conversion is exact.
    return roundPack(value < 0, 0, magnitude);
}

// Rounds to nearest, ties to even; on false, result is left untouched.
bool roundToInteger(SoftExtended x, std::int64_t& result)
{
    const Unpacked a = unpack(x);
    if (a.kind == Kind::NaN || a.kind == Kind::Unsupported || a.kind == Kind::Infinite)
        return false;
    if (a.kind == Kind::Zero) {
        result = 0;
        return true;
    }
    // |x| = sig 2^exponent with sig in [2^63, 2^64).
    if (a.exponent >= 0)
        return false;
    const int shift = -a.exponent;
    std::uint64_t whole = 0;
    if (shift < 64) {
        whole = a.sig >> shift;
        // The dropped bits, moved to the top so that 2^63 stands for one half. For 2.5 the shift
        // is 62, whole is 2 and fraction is exactly 2^63, so the even 2 stays; 3.5 has whole 3 and
        // goes to 4.
        const std::uint64_t fraction = a.sig << (64 - shift);
        if (fraction > integerBit || (fraction == integerBit && (whole & 1) != 0))
            ++whole;
    } else if (shift == 64) {
        // |x| is in [1/2, 1) here; exactly 1/2 ties to 0.
        whole = a.sig > integerBit ? 1 : 0;
    }
    // Magnitudes from 2^63 up were refused above, so whole reaches 2^63 only by rounding. -2^63 +
    // 1/2 does so and fits as the most negative integer; its positive counterpart does not fit.
    if (whole > integerBit || (whole == integerBit && !a.negative))
        return false;
    result = static_cast<std::int64_t>(a.negative ? 0u - whole : whole);
    return true;
}

bool isNaN(SoftExtended x)
{
    const Kind kind = unpack(x).kind;
    return kind == Kind::NaN || kind == Kind::Unsupported;
}

bool isFinite(SoftExtended x)
{
    const Kind kind = unpack(x).kind;
    return kind == Kind::Zero || kind == Kind::Finite;
}

bool isInfinite(SoftExtended x) { return unpack(x).kind == Kind::Infinite; }

std::partial_ordering operator<=>(SoftExtended x, SoftExtended y)
{
    const Unpacked a = unpack(x);
    const Unpacked b = unpack(y);
    if (isNaN(x) || isNaN(y))
        return std::partial_ordering::unordered;
    if (a.kind == Kind::Zero && b.kind == Kind::Zero)
        return std::partial_ordering::equivalent;
    // Magnitude order of the classes, then of exponent and significand.
    const auto rank = [](const Unpacked& u) { return u.kind == Kind::Zero ? 0 : u.kind == Kind::Finite ? 1 : 2; };
    const auto magnitude = [&](const Unpacked& u, const Unpacked& v) {
        if (rank(u) != rank(v))
            return rank(u) <=> rank(v);
        // Of equal rank but not finite: two zeros or two infinities, which have nothing further to
        // compare.
        if (u.kind != Kind::Finite)
            return std::strong_ordering::equal;
        // Comparing exponents first is valid because unpack leaves the top bit of every finite
        // significand set.
        if (u.exponent != v.exponent)
            return u.exponent <=> v.exponent;
        return u.sig <=> v.sig;
    };
    // A zero's sign is dropped, so that -0 against a positive number is decided by rank.
    const bool negativeA = a.negative && a.kind != Kind::Zero;
    const bool negativeB = b.negative && b.kind != Kind::Zero;
    if (negativeA != negativeB)
        return negativeA ? std::partial_ordering::less : std::partial_ordering::greater;
    // Between negatives the larger magnitude is the smaller value, so the arguments swap: -3
    // against -2 compares 2 with 3 and gives less.
    const std::strong_ordering order = negativeA ? magnitude(b, a) : magnitude(a, b);
    return order;
}

}  // namespace mirror::soft
