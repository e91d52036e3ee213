#include "LogFormatter.h"

#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "DecimalReduction.h"
#include "Extended.h"
#include "ExtendedDecomposition.h"
#include "Utf8.h"

namespace mirror {

namespace {

using FixedValue = LogFormatter::FixedValue;

// "00" "01" ... "99".
constexpr auto digitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The last `width` digits of value, with leading zeros, ending at end.
void writeDigitsBefore(char* end, std::uint64_t value, int width)
{
    for (; width >= 2; width -= 2) {
        end -= 2;
        std::memcpy(end, &digitPairs[static_cast<std::size_t>(2 * (value % 100))], 2);
        value /= 100;
    }
    if (width == 1) {
        end[-1] = static_cast<char>('0' + value % 10);
    }
}

// At most 20 digits. The log's are mostly below 1000, written without a
// count or a loop. Otherwise their count from the bit length b: t = floor(b
// 1233 / 4096) is floor(log10 v) or one more (1233 / 4096 lies just below
// log10 2), which v < 10^t tells. v | 1 has as many digits and is never zero.
char* writeUnsigned(char* at, std::uint64_t value)
{
    if (value < 10) {
        *at = static_cast<char>('0' + value);
        return at + 1;
    }
    if (value < 100) {
        std::memcpy(at, &digitPairs[static_cast<std::size_t>(2 * value)], 2);
        return at + 2;
    }
    if (value < 1000) {
        *at = static_cast<char>('0' + value / 100);
        std::memcpy(at + 1, &digitPairs[static_cast<std::size_t>(2 * (value % 100))], 2);
        return at + 3;
    }
    const std::uint64_t odd = value | 1;
    const int t = (static_cast<int>(std::bit_width(odd)) * 1233) >> 12;
    const int length = t + 1 - (odd < powerOfTen(t) ? 1 : 0);
    writeDigitsBefore(at + length, value, length);
    return at + length;
}

// Exactly `width` digits, with leading zeros: 7, 3 -> "007".
char* writePadded(char* at, std::uint64_t value, int width)
{
    writeDigitsBefore(at + width, value, width);
    return at + width;
}

// length bytes from text, in whole 8-byte words where there are enough:
// the last word overlaps the one before it instead of reading past the
// text. Below 8 bytes, two overlapping 4-byte words or byte by byte.
char* copyText(char* at, const char* text, std::size_t length)
{
    if (length >= 8) {
        std::size_t i = 0;
        for (; i + 8 < length; i += 8) {
            std::memcpy(at + i, text + i, 8);
        }
        std::memcpy(at + length - 8, text + length - 8, 8);
    } else if (length >= 4) {
        std::memcpy(at, text, 4);
        std::memcpy(at + length - 4, text + length - 4, 4);
    } else {
        for (std::size_t i = 0; i < length; ++i) {
            at[i] = text[i];
        }
    }
    return at + length;
}

// 0 -> "0", -7 -> "-7", -2147483648 -> "-2147483648", 8589934588 -> "8589934588".
char* writeInteger(char* at, std::int64_t value)
{
    // Negating in unsigned arithmetic keeps the most negative value well defined.
    auto magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        *at++ = '-';
        magnitude = 0u - magnitude;
    }
    return writeUnsigned(at, magnitude);
}

// The fields of the x87 format as the hardware reads them (ext::X87Format),
// from where the value is kept: inline, the bytes come from the argument's
// memory, not from a new 80-bit store read back at once. An unnormal (a
// nonzero exponent without the integer bit) is an unsupported operand and
// shows as a NaN, a pseudo-denormal has the denormals' scale.
inline FixedValue fieldsOf(const ext::Extended& value)
{
    const ext::X87Format format = ext::formatOf(value);
    if (!format.isFiniteNumber()) {
        return {format.isInfinity() ? FixedValue::Class::Infinite : FixedValue::Class::NaN, format.negative(), 0, 0};
    }
    return {FixedValue::Class::Finite, format.negative(), format.significand(), format.exponent()};
}

// A double's value, which its conversion to extended keeps exactly.
FixedValue fieldsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) {
        return {fraction == 0 ? FixedValue::Class::Infinite : FixedValue::Class::NaN, negative, 0, 0};
    }
    if (biased == 0) {
        return {FixedValue::Class::Finite, negative, fraction << 11, -1074 - 11};
    }
    return {FixedValue::Class::Finite, negative, ext::X87Format::integerBit | (fraction << 11), biased - 1023 - 63};
}

// Every 64-bit integer is exact in the 64-bit significand.
FixedValue fieldsOf(std::int64_t value)
{
    auto magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        magnitude = 0u - magnitude;
    }
    const int shift = magnitude == 0 ? 0 : std::countl_zero(magnitude);
    return {FixedValue::Class::Finite, value < 0, magnitude << shift, -shift};
}

// One well-formed UTF-8 encoded code point: "." "," "\u066B".
bool isSingleCodePoint(std::string_view text)
{
    const std::size_t length = utf8::firstCharacterLength(text);
    return length != 0 && length == text.size();
}

// The log's numbers rounded at the last decimal without the 18-digit form,
// where that form cannot change the result. With value = m 2^-t, m in
// [2^63, 2^64), value * 10^decimals is exactly M 2^-t, M = m 10^decimals:
// integer part q = M >> t and fraction f (in units of 2^-t). The 18-digit
// form is off from the value by at most half a unit of its 18th digit, at
// most 5e-18 of the value, so times 10^decimals it lies within M 2^-57
// units of M. Where f is further than that from one half, rounding the
// form half away from zero gives q + (f > half), as the exact value does;
// elsewhere (about 80 values of the format around each half) the caller
// takes the 18-digit form. From t >= 10 on, the value is below 2^54 and its
// form has no exponent.
bool roundDirectly(const FixedValue& value, int decimals, std::uint64_t& integerPart, std::uint64_t& fraction)
{
    const int t = -value.exponent;
    if ((value.significand >> 63) == 0 || t < 10 || t > 127 || decimals > 2) {
        return false;
    }
    __extension__ typedef unsigned __int128 Wide;
    const Wide scaled = Wide{value.significand} * powerOfTen(decimals);
    const Wide half = Wide{1} << (t - 1);
    const Wide rest = scaled & ((Wide{1} << t) - 1);
    const Wide margin = (scaled >> 57) + 1;
    bool up;
    if (rest > half + margin) {
        up = true;
    } else if (rest + margin < half) {
        up = false;
    } else {
        return false;
    }
    const std::uint64_t rounded = static_cast<std::uint64_t>(scaled >> t) + (up ? 1 : 0);
    switch (decimals) {
    case 0:
        integerPart = rounded;
        fraction = 0;
        break;
    case 1:
        integerPart = rounded / 10;
        fraction = rounded % 10;
        break;
    default:
        integerPart = rounded / 100;
        fraction = rounded % 100;
        break;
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
    separator.assign(newSeparator);
    std::memcpy(separatorBytes, separator.data(), separator.size());
    separatorLength = static_cast<std::uint8_t>(separator.size());
}

// The steps were checked against the argument count when the format was
// compiled; the kinds are checked first, so a bad line leaves the buffer
// alone. The buffer is first made as long as the longest line the format
// can give.
std::string_view LogFormatter::writeSteps(std::string& buffer, const char* text, std::span<const LogFormatStep> steps,
                                          std::span<const LogArg> args) const
{
    std::size_t bound = 0;
    std::size_t next = 0;
    for (const LogFormatStep& step : steps) {
        bound += step.length;
        if (step.conversion == LogConversion::None) {
            continue;
        }
        if (step.conversion == LogConversion::Integer && args[next].kind != LogArg::Kind::Integer) {
            throw std::invalid_argument("log format %d needs an integer argument: " + std::string(text));
        }
        bound += maxNumberLength;
        ++next;
    }

    if (buffer.size() < bound) {
        buffer.resize(bound);
    }
    char* const begin = buffer.data();
    char* at = begin;
    next = 0;
    for (const LogFormatStep& step : steps) {
        at = copyText(at, text + step.offset, step.length);
        if (step.conversion == LogConversion::None) {
            continue;
        }
        const LogArg& arg = args[next++];
        if (step.conversion == LogConversion::Integer) {
            at = writeInteger(at, arg.integer);
            continue;
        }
        const int decimals = step.conversion == LogConversion::Fixed1 ? 1 : 2;
        switch (arg.kind) {
        case LogArg::Kind::Integer:
            at = writeFixed(at, fieldsOf(arg.integer), decimals);
            break;
        case LogArg::Kind::Double:
            at = writeFixed(at, fieldsOf(arg.real), decimals);
            break;
        case LogArg::Kind::Extended:
            at = writeFixed(at, fieldsOf(arg.extended), decimals);
            break;
        }
    }
    return {begin, static_cast<std::size_t>(at - begin)};
}

void LogFormatter::formatSteps(std::string& out, const char* text, std::span<const LogFormatStep> steps,
                               std::span<const LogArg> args) const
{
    const std::size_t length = writeSteps(out, text, steps, args).size();
    out.resize(length);
}

char* LogFormatter::writeIntegerAt(char* at, std::int64_t value) { return writeInteger(at, value); }

template <int Decimals> char* LogFormatter::writeScaled(char* at, std::uint64_t value, bool negative) const
{
    static_assert(Decimals == 1 || Decimals == 2);
    if (value == 0) {
        return writeZero(at, Decimals);
    }
    if (negative) {
        *at++ = '-';
    }
    constexpr std::uint64_t unit = Decimals == 1 ? 10 : 100;
    const std::uint64_t fraction = value % unit;
    at = writeSeparator(writeUnsigned(at, value / unit));
    if constexpr (Decimals == 2) {
        std::memcpy(at, &digitPairs[static_cast<std::size_t>(2 * fraction)], 2);
    } else {
        *at = static_cast<char>('0' + fraction);
    }
    return at + Decimals;
}

template <int Decimals> char* LogFormatter::writeFixedDirect(char* at, FixedValue value) const
{
    std::uint64_t integerPart;
    std::uint64_t fraction;
    if (value.kind != FixedValue::Class::Finite || !roundDirectly(value, Decimals, integerPart, fraction)) {
        return writeFixed(at, value, Decimals);
    }
    constexpr std::uint64_t unit = Decimals == 1 ? 10 : 100;
    return writeScaled<Decimals>(at, integerPart * unit + fraction, value.negative);
}

template <int Decimals> char* LogFormatter::writeFixedAt(char* at, std::int64_t value) const
{
    return writeFixedDirect<Decimals>(at, fieldsOf(value));
}

// roundDirectly for a normal double m 2^-t, 2^52 <= m < 2^53, 0 < t < 64:
// M = m 10^Decimals < 2^60 fits one word, and so does everything else. The
// margin is the same share of M, in the units of 2^-t this M counts.
template <int Decimals> char* LogFormatter::writeFixedAt(char* at, double value) const
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const int t = 1075 - biased;
    if (biased != 0 && t > 0 && t < 64) {
        constexpr std::uint64_t unit = Decimals == 1 ? 10 : 100;
        const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
        const std::uint64_t scaled = m * unit;
        const std::uint64_t half = std::uint64_t{1} << (t - 1);
        const std::uint64_t rest = scaled & ((std::uint64_t{1} << t) - 1);
        const std::uint64_t margin = (scaled >> 57) + 1;
        if (rest > half + margin || rest + margin < half) {
            return writeScaled<Decimals>(at, (scaled >> t) + (rest > half ? 1 : 0), (bits >> 63) != 0);
        }
    }
    return writeFixedDirect<Decimals>(at, fieldsOf(value));
}

// roundDirectly for an extended value m 2^-t, 2^63 <= m < 2^64, 10 <= t < 64
// (from 1 to 2^54): M = m 10^Decimals is one 64 x 64-bit product, whose low
// word holds the whole fraction and whose shifted words the rounded value.
template <int Decimals> char* LogFormatter::writeFixedExtendedAt(char* at, const ext::Extended& value) const
{
    const FixedValue fields = fieldsOf(value);
    const int t = -fields.exponent;
    if (fields.kind == FixedValue::Class::Finite && (fields.significand >> 63) != 0 && t >= 10 && t < 64) {
        __extension__ typedef unsigned __int128 Wide;
        constexpr std::uint64_t unit = Decimals == 1 ? 10 : 100;
        const Wide scaled = Wide{fields.significand} * unit;
        const auto low = static_cast<std::uint64_t>(scaled);
        const auto high = static_cast<std::uint64_t>(scaled >> 64);
        const std::uint64_t half = std::uint64_t{1} << (t - 1);
        const std::uint64_t rest = low & ((std::uint64_t{1} << t) - 1);
        const std::uint64_t margin = ((high << 7) | (low >> 57)) + 1;
        if (rest > half + margin || rest + margin < half) {
            const std::uint64_t whole = (high << (64 - t)) | (low >> t);
            return writeScaled<Decimals>(at, whole + (rest > half ? 1 : 0), fields.negative);
        }
    }
    return writeFixedDirect<Decimals>(at, fields);
}

template char* LogFormatter::writeFixedAt<1>(char*, std::int64_t) const;
template char* LogFormatter::writeFixedAt<2>(char*, std::int64_t) const;
template char* LogFormatter::writeFixedAt<1>(char*, double) const;
template char* LogFormatter::writeFixedAt<2>(char*, double) const;
template char* LogFormatter::writeFixedExtendedAt<1>(char*, const ext::Extended&) const;
template char* LogFormatter::writeFixedExtendedAt<2>(char*, const ext::Extended&) const;

void LogFormatter::appendInteger(std::string& out, std::int64_t value)
{
    const std::size_t start = out.size();
    out.resize(start + maxNumberLength);
    char* const end = writeInteger(out.data() + start, value);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

void LogFormatter::appendFixed(std::string& out, ext::Extended value, int decimals) const
{
    if (decimals < 0 || decimals > reducedDigits) {
        throw std::invalid_argument("log fixed notation supports 0 to 18 decimals");
    }
    const std::size_t start = out.size();
    out.resize(start + maxNumberLength);
    char* const end = writeFixed(out.data() + start, fieldsOf(value), decimals);
    out.resize(static_cast<std::size_t>(end - out.data()));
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
char* LogFormatter::writeFixed(char* at, const FixedValue& value, int decimals) const
{
    const bool negative = value.negative;
    if (value.kind == FixedValue::Class::NaN) {
        std::memcpy(at, "NAN", 3);
        return at + 3;
    }
    if (value.kind == FixedValue::Class::Infinite) {
        if (negative) {
            *at++ = '-';
        }
        std::memcpy(at, "INF", 3);
        return at + 3;
    }

    std::uint64_t integerPart;
    std::uint64_t fraction;  // in units of 10^-decimals
    if (roundDirectly(value, decimals, integerPart, fraction)) {
        return writeRounded(at, integerPart, fraction, decimals, negative);
    }
    const BinaryValue binary{value.significand, value.exponent};
    // Below 2^-67 < 10^-20 the 18-digit reduction stays at most 10^-20, so
    // the first 19 decimals are zero whatever the digits are.
    if (binary.significand == 0 || binary.exponent + static_cast<int>(std::bit_width(binary.significand)) <= -67) {
        return writeZero(at, decimals);
    }

    const ReducedDecimal reduced = reduceDecimal(binary);

    if (reduced.exponent > 0) {
        // digits * 10^exponent >= 10^18: scientific, the 18 digits without
        // trailing zeros, 5.87989967349491958E19.
        if (negative) {
            *at++ = '-';
        }
        char buffer[reducedDigits];
        std::uint64_t digits = reduced.digits;
        for (int i = reducedDigits - 1; i >= 0; --i) {
            buffer[i] = static_cast<char>('0' + digits % 10);
            digits /= 10;
        }
        int last = reducedDigits - 1;
        while (last > 0 && buffer[last] == '0') {
            --last;
        }
        *at++ = buffer[0];
        if (last > 0) {
            at = writeSeparator(at);
            std::memcpy(at, buffer + 1, static_cast<std::size_t>(last));
            at += last;
        }
        *at++ = 'E';
        return writeUnsigned(at, static_cast<std::uint64_t>(reduced.exponent + reducedDigits - 1));
    }

    // The reduced value is digits / 10^fractionDigits.
    const int fractionDigits = -reduced.exponent;
    if (fractionDigits <= decimals) {
        integerPart = reduced.digits / powerOfTen(fractionDigits);
        fraction = reduced.digits % powerOfTen(fractionDigits) * powerOfTen(decimals - fractionDigits);
    } else {
        // Half away from zero on the digit string: only the first dropped
        // digit decides.
        const int dropped = fractionDigits - decimals;
        std::uint64_t kept = 0;
        unsigned firstDropped = 0;
        if (dropped <= reducedDigits + 1) {
            kept = reduced.digits / powerOfTen(dropped);
            firstDropped = static_cast<unsigned>(reduced.digits / powerOfTen(dropped - 1) % 10);
        }
        if (firstDropped >= 5) {
            ++kept;
        }
        integerPart = kept / powerOfTen(decimals);
        fraction = kept % powerOfTen(decimals);
    }
    return writeRounded(at, integerPart, fraction, decimals, negative);
}

char* LogFormatter::writeZero(char* at, int decimals) const
{
    *at++ = '0';
    if (decimals > 0) {
        at = writeSeparator(at);
        std::memset(at, '0', static_cast<std::size_t>(decimals));
        at += decimals;
    }
    return at;
}

char* LogFormatter::writeRounded(char* at, std::uint64_t integerPart, std::uint64_t fraction, int decimals,
                                 bool negative) const
{
    if (integerPart == 0 && fraction == 0) {
        return writeZero(at, decimals);
    }
    if (negative) {
        *at++ = '-';
    }
    at = writeUnsigned(at, integerPart);
    if (decimals > 0) {
        at = writeSeparator(at);
        at = writePadded(at, fraction, decimals);
    }
    return at;
}

}  // namespace mirror
