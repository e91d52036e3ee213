/*
 * Turns m * 2^e into 18 decimal digits and a power of ten, rounding once at most. The value is
 * first made a whole number, with any negative power of ten set aside in decimalExponent. Its
 * digit text is then padded or rounded to 18 places.
 */
#include "ExactReduction.h"

#include <string>

#include "BigUnsigned.h"


namespace mirror {

ReducedDecimal reduceByDecimalExpansion(std::uint64_t significand, int binaryExponent) {
    BigUnsigned n(significand);
    int decimalExponent = 0;
    if (binaryExponent >= 0) {
        n.shiftLeft(binaryExponent);
    } else {
        // m * 2^e = m * 5^-e * 10^e
        constexpr std::uint32_t pow5Of13 = 1220703125;  // the largest power of 5 in 32 bits
        int remaining = -binaryExponent;
        // For e = -30 this multiplies by 5^13 twice and leaves 5^4 = 625; the leftover is at most
        // 5^12, so factor fits in 32 bits.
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
        // Short expansions stay exact: {1, -3} gives "125", hence 125 * 10^15 with exponent -3 -
        // 15 = -18.
        digits *= powersOfTen[static_cast<std::size_t>(reducedDigits - length)];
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
    // Rounding up 999999999999999999 gives a 19th digit; the same value is kept as 10^17 with the
    // exponent one higher.
    if (digits == powersOfTen[reducedDigits]) {
        digits = powersOfTen[reducedDigits - 1];
        ++exponent;
    }
    return {digits, exponent};
}

ReducedDecimal reduceExact(std::uint64_t significand, int binaryExponent) {
    return reduceByDecimalExpansion(significand, binaryExponent);
}

}  // namespace mirror
