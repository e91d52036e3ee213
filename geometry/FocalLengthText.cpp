/*
 * Parses a signed decimal or hexadecimal integer in one pass after the blanks, sign and prefix.
 * digitValue() rejects characters outside the base. One bad character or a magnitude past the
 * limit makes the whole text 0.
 */
#include "FocalLengthText.h"

namespace mirror {

namespace {

int digitValue(char c, int base)
{
    int digit = -1;
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
    return digit < base ? digit : -1;
}

}  // namespace

std::int32_t focalLengthFromText(std::string_view text)
{
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    // i may equal the size here, as for "+"; substr() then gives an empty view instead of
    // throwing.
    if (text.substr(i, 1) == "$") {
        base = 16;
        i += 1;
    } else if (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X") {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return 0;

    // The magnitude may reach 2^31 only when it is negated.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return 0;
        // The limit check after each digit keeps magnitude at most 2^31, so this step cannot
        // overflow 64 bits.
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return 0;
    }
    // Negated before narrowing, since 2^31 itself does not fit.
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace mirror
