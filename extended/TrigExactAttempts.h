#pragma once

#include "SoftExtended.h"
#include "TrigReduction.h"

namespace mirror::soft::trig {

// The attempts after the first, for 2^-33 <= |x| (below 2^68 for arctan):
// 128 bits, and 256 where those do not decide. Out of line, apart from the
// first attempt, so that its result stays in registers.
[[gnu::noinline]] SoftExtended arctanAgain(Argument x);
[[gnu::noinline]] SoftExtended tanAgain(Argument x);

// Every argument the first attempt does not take: NaNs, unsupported
// encodings, infinities, zeros, denormals, |x| < 2^-33, and arctan's from
// 2^68 on.
[[gnu::noinline]] SoftExtended arctanOther(SoftExtended x);
[[gnu::noinline]] SoftExtended tanOther(SoftExtended x);

}  // namespace mirror::soft::trig
