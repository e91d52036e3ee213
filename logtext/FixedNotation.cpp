#include "FixedNotation.h"

#include <bit>
#include <stdexcept>

#include "DecimalDigits.h"
#include "DecimalReduction.h"

namespace mirror {

using decimalDigits::writePadded;
using decimalDigits::writeUnsigned;

FixedNotation::FixedNotation(std::string_view separator)
{
    if (separator.empty() || separator.size() > sizeof separatorBytes) {
        throw std::invalid_argument("decimal separator must be 1 to 4 bytes");
    }
    std::memcpy(separatorBytes, separator.data(), separator.size());
    separatorLength = static_cast<std::uint8_t>(separator.size());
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
bool FixedNotation::roundDirectly(const FixedValue& value, int decimals, std::uint64_t& integerPart,
                                  std::uint64_t& fraction)
{
    const int t = -value.exponent;
    if ((value.significand >> 63) == 0 || t < 10 || t > 127 || decimals < 0 || decimals > 2) {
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
char* FixedNotation::write(char* at, const FixedValue& value, int decimals) const
{
    if (decimals < 0 || decimals > maxDecimals) {
        throw std::invalid_argument("log fixed notation supports 0 to 18 decimals");
    }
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

char* FixedNotation::writeZero(char* at, int decimals) const
{
    *at++ = '0';
    if (decimals > 0) {
        at = writeSeparator(at);
        std::memset(at, '0', static_cast<std::size_t>(decimals));
        at += decimals;
    }
    return at;
}

char* FixedNotation::writeRounded(char* at, std::uint64_t integerPart, std::uint64_t fraction, int decimals,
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
