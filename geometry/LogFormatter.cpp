/*
 * Writes log lines from a parsed format and its arguments. formatSteps checks the argument kinds,
 * then walks the steps, appending literal text and passing each number to appendInteger or
 * appendFixed. appendFixed has the value reduced to 18 decimal digits and works on those integers
 * alone, choosing between zero, scientific and fixed notation. The state these methods share is
 * the decimal separator, which is validated whenever it is set.
 */
#include "LogFormatter.h"

#include <bit>
#include <cmath>
#include <stdexcept>

#include "DecimalReduction.h"
#include "Extended.h"
#include "ExtendedDecomposition.h"

namespace mirror {

namespace {

void appendUnsigned(std::string& out, std::uint64_t value)
{
    // 20 bytes hold the longest 64-bit value, 18446744073709551615. Digits are produced from last
    // to first, and the do loop gives 0 its one digit.
    char buffer[20];
    char* const end = buffer + sizeof buffer;
    char* begin = end;
    do {
        *--begin = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    out.append(begin, end);
}

// Exactly `width` digits, with leading zeros: 7, 3 -> "007".
void appendPadded(std::string& out, std::uint64_t value, int width)
{
    const std::size_t start = out.size();
    out.append(static_cast<std::size_t>(width), '0');
    // Fills from the right over the zeros just added. value must be below 10^width, since higher
    // digits are dropped: 1234 at width 3 gives "234".
    for (std::size_t i = start + static_cast<std::size_t>(width); i > start && value != 0; value /= 10) {
        out[--i] = static_cast<char>('0' + value % 10);
    }
}

// One well-formed UTF-8 encoded code point: "." "," "\u066B".
bool isSingleCodePoint(std::string_view text)
{
    if (text.empty()) {
        return false;
    }
    // Unsigned, because a plain char may be negative from 0x80 up and would then pass as ASCII
    // below.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    if (lead < 0x80) {
        length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            secondMin = 0xA0;  // shorter forms are overlong
        } else if (lead == 0xED) {
            secondMax = 0x9F;  // surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            secondMin = 0x90;
        } else if (lead == 0xF4) {
            secondMax = 0x8F;  // beyond U+10FFFF
        }
    } else {
        return false;
    }
    // Exactly one character: ".," fails here, and so does a truncated sequence, which keeps the
    // loop below from reading past the end.
    if (text.size() != length) {
        return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The second byte alone has a narrowed range: the surrogate 0xED 0xA0 0x80 fails at 0xA0.
        const unsigned char low = i == 1 ? secondMin : 0x80;
        const unsigned char high = i == 1 ? secondMax : 0xBF;
        if (byte < low || byte > high) {
            return false;
        }
    }
    return true;
}

}  // namespace

LogFormatter::LogFormatter(std::string_view initialSeparator) { setDecimalSeparator(initialSeparator); }

void LogFormatter::setDecimalSeparator(std::string_view newSeparator)
{
    if (!isSingleCodePoint(newSeparator)) {
        throw std::invalid_argument("decimal separator must be one UTF-8 encoded character");
    }
    // Reached with a valid separator only, so a throw keeps the previous one. The bytes are
    // copied, and newSeparator need not outlive the call.
    separator.assign(newSeparator);
}

// The steps were checked against the argument count when the format was
// compiled; the kinds are checked first, so a bad line leaves out alone.
void LogFormatter::formatSteps(std::string& out, const char* text, std::span<const LogFormatStep> steps,
                               std::span<const LogArg> args) const
{
    std::size_t next = 0;
    for (const LogFormatStep& step : steps) {
        if (step.conversion == LogConversion::None) {
            continue;
        }
        if (step.conversion == LogConversion::Integer && args[next].kind != LogArg::Kind::Integer) {
            throw std::invalid_argument("log format %d needs an integer argument: " + std::string(text));
        }
        // Counts just the steps that take an argument, in step with the second pass below.
        ++next;
    }

    out.clear();
    next = 0;
    for (const LogFormatStep& step : steps) {
        // A step is literal text and then, unless its conversion is None, one number.
        out.append(text + step.offset, step.length);
        if (step.conversion == LogConversion::None) {
            continue;
        }
        const LogArg& arg = args[next++];
        if (step.conversion == LogConversion::Integer) {
            appendInteger(out, arg.integer);
            continue;
        }
        // Every 64-bit integer is exact in the 64-bit significand.
        const ext::Extended value =
            arg.kind == LogArg::Kind::Integer ? static_cast<ext::Extended>(arg.integer) : arg.extended;
        appendFixed(out, value, step.conversion == LogConversion::Fixed1 ? 1 : 2);
    }
}

// 0 -> "0", -7 -> "-7", -2147483648 -> "-2147483648", 8589934588 -> "8589934588".
void LogFormatter::appendInteger(std::string& out, std::int64_t value)
{
    // Negating in unsigned arithmetic keeps the most negative value well defined.
    auto magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        out += '-';
        magnitude = 0u - magnitude;
    }
    appendUnsigned(out, magnitude);
}

// With decimals = 2 and separator ".":
//   0.125                    -> "0.13"
//   0.125 - 2^-66            -> "0.13"   (18 digits: 0.125000000000000000)
//   0.125 - 2^-60            -> "0.12"   (18 digits: 0.124999999999999999)
//   100000000000000000.5     -> "100000000000000000.00"   (tie to even)
//   -0.001                   -> "0.00"
//   288230376151711744       -> "288230376151711744.00"
//   999999999999999999.5     -> "1E18"   (18 digits reach 10^18)
//   150000000000000000000    -> "1.5E20"
//   NaN, +inf, -inf          -> "NAN", "INF", "-INF"
void LogFormatter::appendFixed(std::string& out, ext::Extended value, int decimals) const
{
    // With at most 18 decimals, fraction stays below 10^18 and the powers of ten used below fit in
    // 64 bits.
    if (decimals < 0 || decimals > reducedDigits) {
        throw std::invalid_argument("log fixed notation supports 0 to 18 decimals");
    }
#ifdef TOVANEL_EXTENDED_IN_SOFTWARE
    const bool nan = ext::isNaN(value);
    const bool infinite = ext::isInfinite(value);
    const bool negative = ext::decompose(value).negative;
#else
    const bool nan = std::isnan(value);
    const bool infinite = std::isinf(value);
    const bool negative = std::signbit(value);
#endif
    if (nan) {
        out += "NAN";
        return;
    }
    if (infinite) {
        out += negative ? "-INF" : "INF";
        return;
    }
    const BinaryValue binary = decompose(value);

    // Writes no sign, so a negative zero and a negative value rounded to nothing both lose their
    // minus.
    const auto appendZero = [&] {
        out += '0';
        if (decimals > 0) {
            out += separator;
            out.append(static_cast<std::size_t>(decimals), '0');
        }
    };
    // Below 2^-67 < 10^-20 the 18-digit reduction stays at most 10^-20, so
    // the first 19 decimals are zero whatever the digits are.
    if (binary.significand == 0 || binary.exponent + static_cast<int>(std::bit_width(binary.significand)) <= -67) {
        appendZero();
        return;
    }

    const ReducedDecimal reduced = reduceDecimal(binary);

    if (reduced.exponent > 0) {
        // digits * 10^exponent >= 10^18: scientific, the 18 digits without
        // trailing zeros, 5.87989967349491958E19.
        if (negative) {
            out += '-';
        }
        char buffer[reducedDigits];
        std::uint64_t digits = reduced.digits;
        for (int i = reducedDigits - 1; i >= 0; --i) {
            buffer[i] = static_cast<char>('0' + digits % 10);
            digits /= 10;
        }
        // Trailing zeros go, but the first digit stays. 1.5 * 10^20 arrives as 150000000000000000
        // * 10^3, leaves "1" and "5", and shows the exponent 3 + 17 = 20.
        int last = reducedDigits - 1;
        while (last > 0 && buffer[last] == '0') {
            --last;
        }
        out += buffer[0];
        if (last > 0) {
            out += separator;
            out.append(buffer + 1, buffer + last + 1);
        }
        out += 'E';
        appendUnsigned(out, static_cast<std::uint64_t>(reduced.exponent + reducedDigits - 1));
        return;
    }

    // The reduced value is digits / 10^fractionDigits.
    const int fractionDigits = -reduced.exponent;
    std::uint64_t integerPart;
    std::uint64_t fraction;  // in units of 10^-decimals
    // Every digit is shown, so nothing is rounded: 12345678901234567.8 with two decimals has
    // fractionDigits 1, and its 8 becomes 80.
    if (fractionDigits <= decimals) {
        integerPart = reduced.digits / powerOfTen(fractionDigits);
        fraction = reduced.digits % powerOfTen(fractionDigits) * powerOfTen(decimals - fractionDigits);
    } else {
        // Half away from zero on the digit string: only the first dropped
        // digit decides.
        const int dropped = fractionDigits - decimals;
        std::uint64_t kept = 0;
        unsigned firstDropped = 0;
        // With more than 19 places dropped, all 18 digits lie too far right to matter, and the
        // power of ten would not fit in 64 bits. At 18 the leading digit still decides: 0.007 with
        // two decimals is 700000000000000000 * 10^-20, so kept is 0, firstDropped is 7 and the
        // result is 0.01.
        if (dropped <= reducedDigits + 1) {
            kept = reduced.digits / powerOfTen(dropped);
            firstDropped = static_cast<unsigned>(reduced.digits / powerOfTen(dropped - 1) % 10);
        }
        if (firstDropped >= 5) {
            ++kept;
        }
        // Split after rounding so that a carry reaches the integer part: 0.999 with two decimals
        // gives kept 99, then 100, hence 1 and 00.
        integerPart = kept / powerOfTen(decimals);
        fraction = kept % powerOfTen(decimals);
    }

    // Tested after rounding, when it is known whether any shown digit is nonzero; otherwise -0.001
    // would print as "-0.00".
    if (integerPart == 0 && fraction == 0) {
        appendZero();
        return;
    }
    if (negative) {
        out += '-';
    }
    appendUnsigned(out, integerPart);
    if (decimals > 0) {
        out += separator;
        appendPadded(out, fraction, decimals);
    }
}

}  // namespace mirror
