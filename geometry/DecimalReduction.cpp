/*
 * Tries the fast reduction first and falls back to the exact one.
 */
#include "DecimalReduction.h"

#include "ExactReduction.h"
#include "FastReduction.h"

namespace mirror {

ReducedDecimal reduceDecimal(BinaryValue value) {
    if (const auto fast = reduceFast(value.significand, value.exponent)) {
        return *fast;
    }
    // Takes any nonzero decomposed value, so no further fallback is needed.
    return reduceExact(value.significand, value.exponent);
}

}  // namespace mirror
