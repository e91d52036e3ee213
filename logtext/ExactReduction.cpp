#include "ExactReduction.h"

#include <string>

#if TOVANEL_REDUCE_BY_TO_CHARS
#include <charconv>
#include <cmath>
#include <iterator>
#endif

#include "BigUnsigned.h"
#include "Extended.h"  // refuses a narrower long double with a clear message

namespace mirror {

ReducedDecimal reduceByDecimalExpansion(std::uint64_t significand, int binaryExponent)
{
    BigUnsigned n(significand);
    int decimalExponent = 0;
    if (binaryExponent >= 0) {
        n.shiftLeft(binaryExponent);
    } else {
        // m * 2^e = m * 5^-e * 10^e
        constexpr std::uint32_t pow5Of13 = 1220703125;  // the largest power of 5 in 32 bits
        int remaining = -binaryExponent;
        for (; remaining >= 13; remaining -= 13) {
            n.multiply(pow5Of13);
        }
        std::uint32_t factor = 1;
        for (; remaining > 0; --remaining) {
            factor *= 5;
        }
        n.multiply(factor);
        decimalExponent = binaryExponent;
    }

    const std::string digitText = n.takeDecimal();
    const auto length = static_cast<int>(digitText.size());
    const int kept = length < reducedDigits ? length : reducedDigits;
    std::uint64_t digits = 0;
    for (int i = 0; i < kept; ++i) {
        digits = digits * 10 + static_cast<std::uint64_t>(digitText[static_cast<std::size_t>(i)] - '0');
    }
    if (length <= reducedDigits) {
        digits *= powerOfTen(reducedDigits - length);
        return {digits, decimalExponent - (reducedDigits - length)};
    }

    // Nearest, ties to even: the first dropped digit and whether any later
    // one is nonzero decide.
    const char first = digitText[reducedDigits];
    const bool restNonzero = digitText.find_first_not_of('0', reducedDigits + 1) != std::string::npos;
    if (first > '5' || (first == '5' && (restNonzero || (digits & 1) != 0))) {
        ++digits;
    }
    int exponent = decimalExponent + length - reducedDigits;
    if (digits == powerOfTen(reducedDigits)) {
        digits = powerOfTen(reducedDigits - 1);
        ++exponent;
    }
    return {digits, exponent};
}

#if TOVANEL_REDUCE_BY_TO_CHARS

// The text is "d.ddddddddddddddddde+x" with 17 digits after the point and a
// signed exponent of two to four digits.
ReducedDecimal reduceByToChars(std::uint64_t significand, int binaryExponent)
{
    // Exact: a 64-bit integer times a power of two that the format holds.
    const long double value = std::ldexp(static_cast<long double>(significand), binaryExponent);
    char text[32];  // the longest is 25 characters: "1.18973149535723177e+4932"
    const char* const end =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::scientific, reducedDigits - 1).ptr;

    std::uint64_t digits = static_cast<std::uint64_t>(text[0] - '0');
    for (int i = 2; i < reducedDigits + 1; ++i) {
        digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    const char* at = text + reducedDigits + 2;  // the exponent's sign
    const bool negative = *at == '-';
    int exponent = 0;
    for (++at; at < end; ++at) {
        exponent = exponent * 10 + (*at - '0');
    }
    return {digits, (negative ? -exponent : exponent) - (reducedDigits - 1)};
}

ReducedDecimal reduceExact(std::uint64_t significand, int binaryExponent)
{
    return reduceByToChars(significand, binaryExponent);
}

#else

ReducedDecimal reduceExact(std::uint64_t significand, int binaryExponent)
{
    return reduceByDecimalExpansion(significand, binaryExponent);
}

#endif

}  // namespace mirror
