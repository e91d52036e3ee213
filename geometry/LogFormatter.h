#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "LogFormat.h"

#include "Extended.h"

namespace mirror {

// One argument of a log line: an integer for "%d", or an integer, a double
// or an extended value for "%.Nf". A double is kept as it is (its
// conversion to extended is exact), so that the formatter reads its bits
// without an 80-bit store between.
struct LogArg {
    enum class Kind : std::uint8_t { Integer, Double, Extended };

    LogArg(std::int32_t value) : kind(Kind::Integer), integer(value) { }
    LogArg(std::int64_t value) : kind(Kind::Integer), integer(value) { }
    LogArg(double value) : kind(Kind::Double), real(value) { }
    LogArg(ext::Extended value) : kind(Kind::Extended), extended(value) { }

    Kind kind;
    union {
        std::int64_t integer;
        double real;
        ext::Extended extended;
    };
};

// The argument list of a format without placeholders: format(out, "100%%", {}).
struct NoLogArgs { };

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
    LogFormatter() : separator(".") { }
    // separator: one character, UTF-8 encoded.
    explicit LogFormatter(std::string_view separator);

    void setDecimalSeparator(std::string_view separator);
    const std::string& decimalSeparator() const { return separator; }

    // Formats fmt with args in placeholder order into out (out is replaced):
    //   format(out, "(%d, %.2f)", {-3, 0.125})  -> "(-3, 0.13)"
    // The format is parsed where the call is compiled, with N taken from the
    // braced argument list. Only an argument's kind is left to check here: a
    // "%d" given an extended value throws std::invalid_argument, before out
    // is touched.
    template <std::size_t N>
    void format(std::string& out, const std::type_identity_t<LogFormat<N>>& fmt, const LogArg (&args)[N]) const
    {
        formatSteps(out, fmt.source(), fmt.steps(), args);
    }
    void format(std::string& out, const LogFormat<0>& fmt, NoLogArgs = {}) const
    {
        formatSteps(out, fmt.source(), fmt.steps(), {});
    }
    // The same line written at the start of buffer and returned as a view
    // into it. The buffer only ever grows, so one kept from line to line is
    // not filled anew for each.
    template <std::size_t N>
    std::string_view formatInto(std::string& buffer, const std::type_identity_t<LogFormat<N>>& fmt,
                                const LogArg (&args)[N]) const
    {
        return writeSteps(buffer, fmt.source(), fmt.steps(), args);
    }
    template <std::size_t N>
    std::string format(const std::type_identity_t<LogFormat<N>>& fmt, const LogArg (&args)[N]) const
    {
        std::string out;
        formatSteps(out, fmt.source(), fmt.steps(), args);
        return out;
    }
    std::string format(const LogFormat<0>& fmt, NoLogArgs = {}) const
    {
        std::string out;
        formatSteps(out, fmt.source(), fmt.steps(), {});
        return out;
    }

    // The pieces, appended to out.
    static void appendInteger(std::string& out, std::int64_t value);
    void appendFixed(std::string& out, ext::Extended value, int decimals) const;

    // A value for fixed notation: finite ones as a magnitude and a sign.
    struct FixedValue {
        enum class Class : std::uint8_t { Finite, Infinite, NaN };
        Class kind;
        bool negative;
        std::uint64_t significand;  // |value| = significand * 2^exponent
        int exponent;
    };

private:
    // What a number can take: "-", 19 digits, a 4-byte separator and 18
    // decimals; the scientific form and "-INF" are shorter.
    static constexpr std::size_t maxNumberLength = 48;

    void formatSteps(std::string& out, const char* text, std::span<const LogFormatStep> steps,
                     std::span<const LogArg> args) const;
    // The line at the start of buffer, grown to the format's longest line.
    std::string_view writeSteps(std::string& buffer, const char* text, std::span<const LogFormatStep> steps,
                                std::span<const LogArg> args) const;
    // Each writes at `at` (room for maxNumberLength bytes) and returns the
    // end of what it wrote.
    char* writeFixed(char* at, const FixedValue& value, int decimals) const;
    char* writeZero(char* at, int decimals) const;
    // integerPart, the separator and `decimals` digits of fraction; a value
    // shown as zero has no sign.
    char* writeRounded(char* at, std::uint64_t integerPart, std::uint64_t fraction, int decimals, bool negative) const;
    char* writeSeparator(char* at) const;

    std::string separator;
    // The same bytes, copied four at a time.
    char separatorBytes[4] = {'.', 0, 0, 0};
    std::uint8_t separatorLength = 1;
};

}  // namespace mirror
