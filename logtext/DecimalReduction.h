#pragma once

#include "ExactReduction.h"
#include "ExtendedDecomposition.h"
#include "FastReduction.h"
#include "ReducedDecimal.h"

namespace mirror {

// The 18-digit form (ReducedDecimal.h) of value.significand *
// 2^value.exponent, value.significand != 0. The 128-bit path
// (FastReduction.h) takes what it can, roughly 1e-10 <= value < 2^127; the
// exact path (ExactReduction.h) takes the rest:
//   binaryValueOf(0.125L)    -> 125000000000000000 * 10^-18   (128-bit path)
//   binaryValueOf(1e-20L)    -> 100000000000000000 * 10^-37   (exact path)
//   binaryValueOf(0x1p127L)  -> 170141183460469232 * 10^21    (exact path)
inline ReducedDecimal reduceDecimal(BinaryValue value)
{
    const ReducedDecimal fast = reduceFast(value.significand, value.exponent);
    if (fast.digits != 0) {
        return fast;
    }
    return reduceExact(value.significand, value.exponent);
}

}  // namespace mirror
