#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "SoftExtended.h"

// Unsigned fixed-point numbers of N 64-bit limbs (least significant first)
// with two integer bits: the value is the integer divided by 2^(64 N - 2),
// so anything in [0, 4). Products and quotients are truncated: each
// operation is off by less than one unit of the last place, which the
// callers add up into their error bounds.
namespace mirror::soft::fixed {

// The limb loops are short and their counts constant: inlined, they unroll.
#define TOVANEL_FIXED_INLINE [[gnu::always_inline]] inline

template <int N> struct Fixed : std::array<std::uint64_t, N> {
};

template <int N> inline constexpr int fractionBits = 64 * N - 2;

template <int N> TOVANEL_FIXED_INLINE Fixed<N> one()
{
    Fixed<N> x{};
    x[N - 1] = std::uint64_t{1} << 62;
    return x;
}

// The first N limbs, from the top, of a 256-bit table constant.
template <int N> TOVANEL_FIXED_INLINE Fixed<N> fromTable(const std::array<std::uint64_t, 4>& limbs)
{
    Fixed<N> x{};
    for (int i = 0; i < N; ++i)
        x[i] = limbs[static_cast<std::size_t>(4 - N + i)];
    return x;
}

// The low two limbs as one 128-bit integer.
template <int N> TOVANEL_FIXED_INLINE Wide low128(const Fixed<N>& x) { return (Wide{x[1]} << 64) | x[0]; }

template <int N> TOVANEL_FIXED_INLINE bool isZero(const Fixed<N>& x)
{
    for (const std::uint64_t limb : x)
        if (limb != 0)
            return false;
    return true;
}

template <int N> TOVANEL_FIXED_INLINE int compare(const Fixed<N>& x, const Fixed<N>& y)
{
    for (int i = N - 1; i >= 0; --i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

template <int N> TOVANEL_FIXED_INLINE Fixed<N> add(const Fixed<N>& x, const Fixed<N>& y)
{
    Fixed<N> sum;
    Wide carry = 0;
    for (int i = 0; i < N; ++i) {
        carry += Wide{x[i]} + y[i];
        sum[i] = static_cast<std::uint64_t>(carry);
        carry >>= 64;
    }
    return sum;
}

// x - y; borrow tells whether y > x (the result then wraps around).
template <int N> TOVANEL_FIXED_INLINE Fixed<N> sub(const Fixed<N>& x, const Fixed<N>& y, bool* borrow = nullptr)
{
    Fixed<N> difference;
    std::uint64_t carry = 0;
    for (int i = 0; i < N; ++i) {
        const std::uint64_t d = x[i] - y[i];
        const std::uint64_t b = (x[i] < y[i] ? 1u : 0u) + (d < carry ? 1u : 0u);
        difference[i] = d - carry;
        carry = b;
    }
    if (borrow != nullptr)
        *borrow = carry != 0;
    return difference;
}

// x * factor / 2^shift, 0 <= shift < 64.
template <int N> TOVANEL_FIXED_INLINE Fixed<N> mulSmall(const Fixed<N>& x, std::uint64_t factor, int shift)
{
    std::uint64_t product[N + 1];
    Wide carry = 0;
    for (int i = 0; i < N; ++i) {
        carry += Wide{x[i]} * factor;
        product[i] = static_cast<std::uint64_t>(carry);
        carry >>= 64;
    }
    product[N] = static_cast<std::uint64_t>(carry);
    Fixed<N> result;
    for (int i = 0; i < N; ++i)
        result[i] = shift == 0 ? product[i] : (product[i] >> shift) | (product[i + 1] << (64 - shift));
    return result;
}

template <int N> TOVANEL_FIXED_INLINE Fixed<N> divSmall(const Fixed<N>& x, std::uint64_t divisor)
{
    Fixed<N> quotient;
    Wide remainder = 0;
    for (int i = N - 1; i >= 0; --i) {
        const Wide current = (remainder << 64) | x[i];
        quotient[i] = static_cast<std::uint64_t>(current / divisor);
        remainder = current % divisor;
    }
    return quotient;
}

// x * y, both below 4 and the product too.
template <int N> TOVANEL_FIXED_INLINE Fixed<N> mul(const Fixed<N>& x, const Fixed<N>& y)
{
    std::uint64_t product[2 * N] = {};
    for (int i = 0; i < N; ++i) {
        Wide carry = 0;
        for (int j = 0; j < N; ++j) {
            carry += Wide{x[i]} * y[j] + product[i + j];
            product[i + j] = static_cast<std::uint64_t>(carry);
            carry >>= 64;
        }
        product[i + N] = static_cast<std::uint64_t>(carry);
    }
    // Bits 64 N - 2 and up of the 128 N-bit product.
    Fixed<N> result;
    for (int i = 0; i < N; ++i)
        result[i] = (product[N - 1 + i] >> 62) | (product[N + i] << 2);
    return result;
}

template <int N> TOVANEL_FIXED_INLINE Fixed<N> shiftLeft(const Fixed<N>& x, int shift)
{
    Fixed<N> result{};
    const int words = shift / 64;
    const int bits = shift % 64;
    for (int i = N - 1; i >= words; --i) {
        result[i] = x[i - words] << bits;
        if (bits != 0 && i - words - 1 >= 0)
            result[i] |= x[i - words - 1] >> (64 - bits);
    }
    return result;
}

template <int N> TOVANEL_FIXED_INLINE Fixed<N> shiftRight(const Fixed<N>& x, int shift)
{
    Fixed<N> result{};
    const int words = shift / 64;
    const int bits = shift % 64;
    for (int i = 0; i + words < N; ++i) {
        result[i] = x[i + words] >> bits;
        if (bits != 0 && i + words + 1 < N)
            result[i] |= x[i + words + 1] << (64 - bits);
    }
    return result;
}

template <int N> TOVANEL_FIXED_INLINE int bitLength(const Fixed<N>& x)
{
    for (int i = N - 1; i >= 0; --i)
        if (x[i] != 0)
            return 64 * i + 64 - std::countl_zero(x[i]);
    return 0;
}

template <int N> TOVANEL_FIXED_INLINE Fixed<N> fromUnit(std::uint64_t units)
{
    Fixed<N> x{};
    x[0] = units;
    return x;
}

// 1/x for x in [1, 4), from below: a 64-bit quotient of the leading limb,
// then Newton steps r + r (1 - x r), each doubling the correct bits (about
// 61, 122, 244) and each staying below 1/x. Off by at most a few units.
template <int N> TOVANEL_FIXED_INLINE Fixed<N> reciprocal(const Fixed<N>& x)
{
    const Wide top = Wide{x[N - 1]} + 1;
    const auto first = static_cast<std::uint64_t>((Wide{1} << 126) / top);
    // first is about 2^64 / x; in units of 2^-(64 N - 2) that is first
    // * 2^(64 N - 66).
    Fixed<N> r{};
    r[N - 1] = first;
    r = shiftRight(r, 2);
    for (int good = 61; good < fractionBits<N>; good *= 2) {
        const Fixed<N> product = mul(x, r);
        bool above = false;
        const Fixed<N> error = sub(one<N>(), product, &above);
        if (above)
            break;
        r = add(r, mul(r, error));
    }
    return r;
}

#undef TOVANEL_FIXED_INLINE

}  // namespace mirror::soft::fixed
