#include "LogFormatter.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "DecimalDigits.h"
#include "Extended.h"
#include "ExtendedDecomposition.h"
#include "Utf8.h"

namespace mirror {

namespace {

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

}  // namespace

LogFormatter::LogFormatter(std::string_view initialSeparator) { setDecimalSeparator(initialSeparator); }

void LogFormatter::setDecimalSeparator(std::string_view newSeparator)
{
    if (!isSingleCodePoint(newSeparator)) {
        throw std::invalid_argument("decimal separator must be one UTF-8 encoded character");
    }
    notation = FixedNotation(newSeparator);
    separator.assign(newSeparator);
}

char* LogFormatter::writeIntegerAt(char* at, std::int64_t value) { return decimalDigits::writeInteger(at, value); }

template <int Decimals> char* LogFormatter::writeScaled(char* at, std::uint64_t value, bool negative) const
{
    static_assert(Decimals == 1 || Decimals == 2);
    if (value == 0) {
        return notation.writeZero(at, Decimals);
    }
    if (negative) {
        *at++ = '-';
    }
    constexpr std::uint64_t unit = Decimals == 1 ? 10 : 100;
    const std::uint64_t fraction = value % unit;
    at = notation.writeSeparator(decimalDigits::writeUnsigned(at, value / unit));
    if constexpr (Decimals == 2) {
        return decimalDigits::writePair(at, fraction);
    } else {
        *at = static_cast<char>('0' + fraction);
        return at + 1;
    }
}

template <int Decimals> char* LogFormatter::writeFixedDirect(char* at, FixedValue value) const
{
    std::uint64_t integerPart;
    std::uint64_t fraction;
    if (value.kind != FixedValue::Class::Finite
        || !FixedNotation::roundDirectly(value, Decimals, integerPart, fraction)) {
        return notation.write(at, value, Decimals);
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

}  // namespace mirror
