#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "Extended.h"

namespace mirror {

// One argument of a log line: an integer for "%d" or an extended value for
// "%.Nf".
struct LogArg {
    enum class Kind { Integer, Extended };
    Kind kind;
    std::int64_t integer = 0;
    ext::Extended extended = 0;

    LogArg(std::int32_t value) : kind(Kind::Integer), integer(value) {}
    LogArg(std::int64_t value) : kind(Kind::Integer), integer(value) {}
    LogArg(ext::Extended value) : kind(Kind::Extended), extended(value) {}
    LogArg(double value) : kind(Kind::Extended), extended(value) {}
};

// Formats the log's printf-like lines ("%d", "%.2f", "%.1f") independently
// of the C library's locale, with the decimal separator given here.
//
// Fixed notation: the value is first reduced to 18 significant decimal
// digits (nearest, ties to even), then that digit string is rounded at the
// last shown decimal half away from zero:
//   0.125   "%.2f" -> "0.13"
//   482.625 "%.2f" -> "482.63"
//   -0.001  "%.2f" -> "0.00"      (no minus sign on a value shown as zero)
// From 1e18 on (after the reduction) the scientific form is used:
//   -204 * 2^58 "%.2f" -> "-5.87989967349491958E19"
class LogFormatter {
public:
    LogFormatter() : separator(".") {}
    // separator: one character, UTF-8 encoded.
    explicit LogFormatter(std::string_view separator);

    void setDecimalSeparator(std::string_view separator);
    const std::string& decimalSeparator() const { return separator; }

    // Formats fmt with args in placeholder order into out (out is replaced).
    void format(std::string& out, std::string_view fmt, std::initializer_list<LogArg> args) const;
    std::string format(std::string_view fmt, std::initializer_list<LogArg> args) const;

    // The pieces, appended to out.
    static void appendInteger(std::string& out, std::int64_t value);
    void appendFixed(std::string& out, ext::Extended value, int decimals) const;

private:
    // A finite nonzero magnitude as digits * 10^exponent with
    // 10^17 <= digits < 10^18: the 18-significant-digit reduction.
    struct Reduced {
        std::uint64_t digits;
        int exponent;
    };

    // Both reduce significand * 2^binaryExponent (significand != 0),
    // rounding the exact value to nearest, ties to even. reduceFast uses
    // 128-bit arithmetic and returns false when the value is outside its
    // range (roughly 1e-10 <= value < 2^127); reduceExact handles any value
    // with big integers.
    static bool reduceFast(std::uint64_t significand, int binaryExponent, Reduced& result);
    static Reduced reduceExact(std::uint64_t significand, int binaryExponent);

    // Lets the tests check both reductions against each other.
    friend struct LogFormatterInternals;

    std::string separator;
};

}  // namespace mirror
