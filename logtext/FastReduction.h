#pragma once

#include <cstdint>

#include "ReducedDecimal.h"

namespace mirror {

// The 18-digit reduction in 128-bit integer arithmetic. With the significand
// normalised to m in [2^63, 2^64) and value = m * 2^e, it picks the p that
// brings value * 10^p into [10^17, 10^18) and computes that product exactly,
// with the dropped part compared against one half:
//   p >= 0:  m * 5^p / 2^(-e-p)    a product below 2^128 and a shift (p <= 27)
//   p < 0:   m * 2^e / 10^-p       one 128-bit division (10^-p < 2^128)
// The first p comes from floor((e + 63) log10 2) and may be one too large.
// Values outside these bounds, roughly below 1e-10 and from 2^127 on, give
// {0, 0}, a form with no digits, which no value in range has:
//   {0x8000000000000000, -66}  0.125       -> 125000000000000000 * 10^-18
//   {204, 58}                  204 * 2^58  -> 587989967349491958 * 10^2
//   {0xffffffffffffffff, -1}   2^63 - 1/2  -> 922337203685477581 * 10^1
//   {1, 126}                   2^126       -> 850705917302346159 * 10^20
//   {1, 127}                   2^127       -> {0, 0}
//   {0xdbe6fecebdedd5bf, -98}  ~5e-11      -> {0, 0}
// significand != 0; any exponent. The answer comes back in two registers:
// a std::optional or a result written through a reference goes through
// memory, where the caller reads the exponent's 4 bytes together with 4
// bytes of padding in one 8-byte load, which no store forwards (a stall of
// a dozen cycles on every number of the log).
ReducedDecimal reduceFast(std::uint64_t significand, int binaryExponent);

}  // namespace mirror
