#pragma once

#include <string>
#include <string_view>

#include "Extended.h"
#include "FixedNotation.h"

namespace mirror {

// A well-formed extended value (no unnormal, no pseudo-denormal) exactly as
// FixedNotation takes it, from its fields.
inline FixedValue exactFixedValue(ext::Extended value)
{
    const ext::Parts parts = ext::decompose(value);
    if (parts.biasedExponent == 0x7FFF) {
        const bool infinite = parts.significand == std::uint64_t{1} << 63;
        return {infinite ? FixedValue::Class::Infinite : FixedValue::Class::NaN, parts.negative, 0, 0};
    }
    const int biased = parts.biasedExponent == 0 ? 1 : parts.biasedExponent;
    return {FixedValue::Class::Finite, parts.negative, parts.significand, biased - 16383 - 63};
}

// The general path's text for value with `decimals` decimals.
inline std::string generalFixed(ext::Extended value, int decimals, std::string_view separator = ".")
{
    char text[FixedNotation::maxLength];
    char* const end = FixedNotation(separator).write(text, exactFixedValue(value), decimals);
    return std::string(text, end);
}

}  // namespace mirror
