#include "LogFormatter.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Extended.h"

namespace mirror {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int reducedDigits = 18;

template <typename T, std::size_t Count>
constexpr std::array<T, Count> powers(T base) {
    std::array<T, Count> table{};
    T value = 1;
    for (auto& entry : table) {
        entry = value;
        value *= base;
    }
    return table;
}

constexpr auto pow10 = powers<std::uint64_t, 20>(10);  // up to 10^19
constexpr auto pow10Wide = powers<Wide, 39>(10);       // up to 10^38 < 2^127
constexpr auto pow5Wide = powers<Wide, 28>(5);         // up to 5^27 < 2^64

constexpr int maxFastPower5 = 27;

// |value| = significand * 2^exponent exactly.
struct BinaryValue {
    std::uint64_t significand;
    int exponent;
};

BinaryValue decompose(ext::Extended value) {
    const ext::Parts parts = ext::decompose(value);
    const int biased = parts.biasedExponent;
    // Subnormals share the scale of the smallest normal exponent.
    const int exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
    return {parts.significand, exponent};
}

void appendUnsigned(std::string& out, std::uint64_t value) {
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
void appendPadded(std::string& out, std::uint64_t value, int width) {
    const std::size_t start = out.size();
    out.append(static_cast<std::size_t>(width), '0');
    for (std::size_t i = start + static_cast<std::size_t>(width); i > start && value != 0; value /= 10) {
        out[--i] = static_cast<char>('0' + value % 10);
    }
}

// One well-formed UTF-8 encoded code point: "." "," "\u066B".
bool isSingleCodePoint(std::string_view text) {
    if (text.empty()) {
        return false;
    }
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
    if (text.size() != length) {
        return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const unsigned char low = i == 1 ? secondMin : 0x80;
        const unsigned char high = i == 1 ? secondMax : 0xBF;
        if (byte < low || byte > high) {
            return false;
        }
    }
    return true;
}

// Unsigned integer of any size in base 2^32 limbs, least significant first,
// without leading zero limbs. Only what the exact decimal expansion needs.
class BigUnsigned {
public:
    explicit BigUnsigned(std::uint64_t value) {
        while (value != 0) {
            limbs.push_back(static_cast<std::uint32_t>(value));
            value >>= 32;
        }
    }

    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) {
            limbs.push_back(static_cast<std::uint32_t>(carry));
        }
    }

    void shiftLeft(int bits) {
        if (limbs.empty() || bits == 0) {
            return;
        }
        const int whole = bits / 32;
        const int part = bits % 32;
        if (part != 0) {
            std::uint32_t carry = 0;
            for (auto& limb : limbs) {
                const std::uint32_t next = limb >> (32 - part);
                limb = (limb << part) | carry;
                carry = next;
            }
            if (carry != 0) {
                limbs.push_back(carry);
            }
        }
        limbs.insert(limbs.begin(), static_cast<std::size_t>(whole), 0u);
    }

    // Divides in place and returns the remainder.
    std::uint32_t divide(std::uint32_t divisor) {
        std::uint64_t remainder = 0;
        for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb) {
            const std::uint64_t current = (remainder << 32) | *limb;
            *limb = static_cast<std::uint32_t>(current / divisor);
            remainder = current % divisor;
        }
        while (!limbs.empty() && limbs.back() == 0) {
            limbs.pop_back();
        }
        return static_cast<std::uint32_t>(remainder);
    }

    // Decimal digits without leading zeros; "" for zero. Consumes the value.
    std::string takeDecimal() {
        constexpr std::uint32_t chunkBase = 1000000000;
        constexpr int chunkDigits = 9;
        std::vector<std::uint32_t> chunks;  // least significant first
        while (!limbs.empty()) {
            chunks.push_back(divide(chunkBase));
        }
        std::string digits;
        if (chunks.empty()) {
            return digits;
        }
        appendUnsigned(digits, chunks.back());
        for (auto chunk = chunks.rbegin() + 1; chunk != chunks.rend(); ++chunk) {
            appendPadded(digits, *chunk, chunkDigits);
        }
        return digits;
    }

private:
    std::vector<std::uint32_t> limbs;
};

enum class Directive { Integer, Fixed1, Fixed2, Percent };

// Calls text(view) for verbatim pieces and directive(kind) for each
// conversion in fmt, in order.
template <typename TextFn, typename DirectiveFn>
void walkFormat(std::string_view fmt, TextFn&& text, DirectiveFn&& directive) {
    std::size_t start = 0;
    while (start < fmt.size()) {
        const std::size_t percent = fmt.find('%', start);
        if (percent == std::string_view::npos) {
            text(fmt.substr(start));
            return;
        }
        if (percent > start) {
            text(fmt.substr(start, percent - start));
        }
        const std::string_view rest = fmt.substr(percent);
        std::size_t length;
        if (rest.starts_with("%d")) {
            directive(Directive::Integer);
            length = 2;
        } else if (rest.starts_with("%%")) {
            directive(Directive::Percent);
            length = 2;
        } else if (rest.starts_with("%.1f")) {
            directive(Directive::Fixed1);
            length = 4;
        } else if (rest.starts_with("%.2f")) {
            directive(Directive::Fixed2);
            length = 4;
        } else {
            throw std::invalid_argument("unsupported conversion in log format: " + std::string(fmt));
        }
        start = percent + length;
    }
}

}  // namespace

LogFormatter::LogFormatter(std::string_view initialSeparator) {
    setDecimalSeparator(initialSeparator);
}

void LogFormatter::setDecimalSeparator(std::string_view newSeparator) {
    if (!isSingleCodePoint(newSeparator)) {
        throw std::invalid_argument("decimal separator must be one UTF-8 encoded character");
    }
    separator.assign(newSeparator);
}

void LogFormatter::format(std::string& out, std::string_view fmt, std::initializer_list<LogArg> args) const {
    // A first pass checks the arguments against the placeholders, so a
    // malformed line throws before out is touched.
    const LogArg* next = args.begin();
    walkFormat(
        fmt, [](std::string_view) {},
        [&](Directive kind) {
            if (kind == Directive::Percent) {
                return;
            }
            if (next == args.end()) {
                throw std::invalid_argument("log format has more placeholders than arguments: " + std::string(fmt));
            }
            if (kind == Directive::Integer && next->kind != LogArg::Kind::Integer) {
                throw std::invalid_argument("log format %d needs an integer argument: " + std::string(fmt));
            }
            ++next;
        });
    if (next != args.end()) {
        throw std::invalid_argument("log format has more arguments than placeholders: " + std::string(fmt));
    }

    out.clear();
    next = args.begin();
    walkFormat(
        fmt, [&](std::string_view piece) { out += piece; },
        [&](Directive kind) {
            if (kind == Directive::Percent) {
                out += '%';
                return;
            }
            const LogArg& arg = *next++;
            if (kind == Directive::Integer) {
                appendInteger(out, arg.integer);
                return;
            }
            // Every 64-bit integer is exact in the 64-bit significand.
            const ext::Extended value =
                arg.kind == LogArg::Kind::Integer ? static_cast<ext::Extended>(arg.integer) : arg.extended;
            appendFixed(out, value, kind == Directive::Fixed1 ? 1 : 2);
        });
}

std::string LogFormatter::format(std::string_view fmt, std::initializer_list<LogArg> args) const {
    std::string out;
    format(out, fmt, args);
    return out;
}

// 0 -> "0", -7 -> "-7", -2147483648 -> "-2147483648", 8589934588 -> "8589934588".
void LogFormatter::appendInteger(std::string& out, std::int64_t value) {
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
void LogFormatter::appendFixed(std::string& out, ext::Extended value, int decimals) const {
    if (decimals < 0 || decimals > reducedDigits) {
        throw std::invalid_argument("log fixed notation supports 0 to 18 decimals");
    }
    const bool negative = ext::decompose(value).negative;
    if (ext::isNaN(value)) {
        out += "NAN";
        return;
    }
    if (ext::isInfinite(value)) {
        out += negative ? "-INF" : "INF";
        return;
    }
    const BinaryValue binary = decompose(value);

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

    Reduced reduced;
    if (!reduceFast(binary.significand, binary.exponent, reduced)) {
        reduced = reduceExact(binary.significand, binary.exponent);
    }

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
    if (fractionDigits <= decimals) {
        integerPart = reduced.digits / pow10[fractionDigits];
        fraction = reduced.digits % pow10[fractionDigits] * pow10[decimals - fractionDigits];
    } else {
        // Half away from zero on the digit string: only the first dropped
        // digit decides.
        const int dropped = fractionDigits - decimals;
        std::uint64_t kept = 0;
        unsigned firstDropped = 0;
        if (dropped <= reducedDigits + 1) {
            kept = reduced.digits / pow10[dropped];
            firstDropped = static_cast<unsigned>(reduced.digits / pow10[dropped - 1] % 10);
        }
        if (firstDropped >= 5) {
            ++kept;
        }
        integerPart = kept / pow10[decimals];
        fraction = kept % pow10[decimals];
    }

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

// value * 10^p is computed exactly in 128 bits for the p that brings it into
// [10^17, 10^18): for p >= 0 as m * 5^p / 2^(-e-p), a product and a shift;
// for p < 0 by one 128-bit division.
bool LogFormatter::reduceFast(std::uint64_t significand, int binaryExponent, Reduced& result) {
    const int shift = std::countl_zero(significand);
    const std::uint64_t m = significand << shift;
    const int e = binaryExponent - shift;
    if (e > 63 || e < -200) {
        return false;
    }
    // Now value lies in [2^(e+63), 2^(e+64)), so floor(log10 value) is
    // floor((e+63) log10 2) or one more. 78913 / 2^18 gives that floor
    // exactly for |e+63| < 1651; the first p may therefore be one too large.
    int p = reducedDigits - 1 - (((e + 63) * 78913) >> 18);

    for (int attempt = 0; attempt < 3; ++attempt) {
        Wide quotient;
        int versusHalf;  // sign of (dropped fraction - 1/2)
        if (p >= 0) {
            if (p > maxFastPower5) {
                return false;
            }
            const int t = -e - p;
            if (t <= 0) {
                // value * 10^p >= m >= 2^63 > 10^18
                --p;
                continue;
            }
            if (t >= 128) {
                ++p;
                continue;
            }
            const Wide n = Wide{m} * pow5Wide[static_cast<std::size_t>(p)];
            quotient = n >> t;
            const Wide remainder = n & ((Wide{1} << t) - 1);
            const Wide half = Wide{1} << (t - 1);
            versusHalf = remainder < half ? -1 : remainder == half ? 0 : 1;
        } else {
            const int r = -p;
            if (r > 38) {
                return false;
            }
            Wide n;
            Wide d = pow10Wide[static_cast<std::size_t>(r)];
            if (e >= 0) {
                n = Wide{m} << e;
            } else {
                if (-e >= 64 || (d >> (128 + e)) != 0) {
                    return false;
                }
                n = m;
                d <<= -e;
            }
            quotient = n / d;
            const Wide remainder = n % d;
            const Wide rest = d - remainder;
            versusHalf = remainder < rest ? -1 : remainder == rest ? 0 : 1;
        }

        if (quotient < pow10[reducedDigits - 1]) {
            ++p;
            continue;
        }
        if (quotient >= pow10[reducedDigits]) {
            --p;
            continue;
        }
        auto digits = static_cast<std::uint64_t>(quotient);
        if (versusHalf > 0 || (versusHalf == 0 && (digits & 1) != 0)) {
            ++digits;
        }
        int exponent = -p;
        if (digits == pow10[reducedDigits]) {
            digits = pow10[reducedDigits - 1];
            ++exponent;
        }
        result = {digits, exponent};
        return true;
    }
    return false;
}

// Writes out every decimal digit of the value (m * 2^e, or m * 5^-e / 10^-e
// for e < 0) and rounds that digit string to 18 places.
LogFormatter::Reduced LogFormatter::reduceExact(std::uint64_t significand, int binaryExponent) {
    BigUnsigned n(significand);
    int decimalExponent = 0;
    if (binaryExponent >= 0) {
        n.shiftLeft(binaryExponent);
    } else {
        constexpr std::uint32_t pow5Of13 = 1220703125;  // largest power of 5 in 32 bits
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
        digits *= pow10[reducedDigits - length];
        return {digits, decimalExponent - (reducedDigits - length)};
    }

    const char first = digitText[reducedDigits];
    const bool restNonzero = digitText.find_first_not_of('0', reducedDigits + 1) != std::string::npos;
    if (first > '5' || (first == '5' && (restNonzero || (digits & 1) != 0))) {
        ++digits;
    }
    int exponent = decimalExponent + length - reducedDigits;
    if (digits == pow10[reducedDigits]) {
        digits = pow10[reducedDigits - 1];
        ++exponent;
    }
    return {digits, exponent};
}

}  // namespace mirror
