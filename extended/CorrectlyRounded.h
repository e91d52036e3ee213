#pragma once

#include "SoftExtended.h"

// The arctan and the tangent of an extended argument, correctly rounded:
// the extended value nearest to the exact function value, ties to even (no
// tie can occur: both are transcendental at every nonzero rational).
//
// Both are computed first from one table step in 128-bit integers, with a
// bound on the error; when the extended values nearest to either end of the
// bounded interval differ, the value lies too close to a midpoint between
// two extended values and is computed again, by digit rotations in 128 and
// then 256 bits. The same integer arithmetic (with IEEE doubles only for
// estimates that the bounds account for) runs on every machine, so the
// results are the same everywhere.
namespace mirror::soft {

// Principal value in [-pi/2, pi/2]; arctan(+-infinity) = +-pi/2 rounded.
SoftExtended arctan(SoftExtended x);

// An infinite argument gives the default NaN (the x87's invalid operation).
SoftExtended tan(SoftExtended x);

}  // namespace mirror::soft
