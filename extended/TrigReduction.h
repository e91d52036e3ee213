#pragma once

#include <cstdint>

#include "FixedPoint.h"
#include "SoftExtended.h"

namespace mirror::soft::trig {

// An argument split up: |x| = m 2^e with m's top bit set.
struct Argument {
    bool negative;
    std::uint64_t m;
    int e;
};

// |r| for tan x, |x| >= 2^-33, in units of the N-limb fixed point: with
// |x| 2/pi = n + f, |f| <= 1/2, r = f pi/2, within 3 units (Payne and
// Hanek). odd tells the parity of n; negative the sign of the tangent,
// which for x > 0 is that of f for even n, the opposite for odd n.
// Defined for N = 2 and 4.
template <int N> fixed::Fixed<N> reducedAngle(const Argument& x, bool& odd, bool& negative);

// The same for 2^-33 <= |x| < 2^21 in units of 2^-126 by x - n pi/2 (Cody
// and Waite), within a unit and 2^-43.
Wide smallReducedAngle(const Argument& x, bool& odd, bool& negative);

}  // namespace mirror::soft::trig
