#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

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

// A format string as a template argument, for LogFormatter::formatLine.
template <std::size_t Size> struct LogFormatText {
    consteval LogFormatText(const char (&format)[Size])
    {
        for (std::size_t i = 0; i < Size; ++i) {
            text[i] = format[i];
        }
    }
    char text[Size];
};

// Text parsed once for the program, for Arguments values.
template <LogFormatText Text, std::size_t Arguments> inline constexpr LogFormat<Arguments> parsedLogFormat{Text.text};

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
    // The same line for a format known where the line is written and
    // arguments of known types: the literal runs are copied in constant
    // lengths and each value goes straight to its conversion, with no steps
    // read or kinds checked at run time. "%d" takes std::int32_t or
    // std::int64_t, "%.Nf" those, double or ext::Extended:
    //   formatLine<"(%d, %.2f)">(buffer, -3, 0.125)  -> "(-3, 0.13)"
    template <LogFormatText Text, typename... Args>
    std::string_view formatLine(std::string& buffer, const Args&... args) const
    {
        constexpr std::size_t longest = longestLineOf<Text, sizeof...(Args)>();
        if (buffer.size() < longest) {
            buffer.resize(longest);
        }
        char* const begin = buffer.data();
        return {begin, static_cast<std::size_t>(formatLineAt<Text>(begin, args...) - begin)};
    }
    // The same line written at `at`, which has room for
    // longestLineOf<Text, sizeof...(Args)>() bytes; returns its end.
    template <LogFormatText Text, typename... Args> char* formatLineAt(char* at, const Args&... args) const
    {
        constexpr auto& fmt = parsedLogFormat<Text, sizeof...(Args)>;
        return writeLine<Text>(at, std::make_index_sequence<fmt.steps().size()>{}, args...);
    }
    // The most bytes a line of the format can take.
    template <LogFormatText Text, std::size_t Arguments> static constexpr std::size_t longestLineOf()
    {
        return longestLine(parsedLogFormat<Text, Arguments>.steps());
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

    static constexpr std::size_t longestLine(std::span<const LogFormatStep> steps)
    {
        std::size_t length = 0;
        for (const LogFormatStep& step : steps) {
            length += step.length + (step.conversion == LogConversion::None ? 0 : maxNumberLength);
        }
        return length;
    }
    // The index of the argument that comes with steps[step].
    static constexpr std::size_t argumentOf(std::span<const LogFormatStep> steps, std::size_t step)
    {
        std::size_t index = 0;
        for (std::size_t i = 0; i < step; ++i) {
            index += steps[i].conversion == LogConversion::None ? 0 : 1;
        }
        return index;
    }

    template <LogFormatText Text, std::size_t... Step, typename... Args>
    char* writeLine(char* at, std::index_sequence<Step...>, const Args&... args) const
    {
        constexpr auto& fmt = parsedLogFormat<Text, sizeof...(Args)>;
        [[maybe_unused]] const std::tuple<const Args&...> values(args...);
        ((at = writeStep<fmt.steps()[Step], argumentOf(fmt.steps(), Step)>(at, Text.text, values)), ...);
        return at;
    }
    template <LogFormatStep Step, std::size_t Argument, typename Values>
    char* writeStep(char* at, const char* text, const Values& values) const
    {
        std::memcpy(at, text + Step.offset, Step.length);
        at += Step.length;
        if constexpr (Step.conversion == LogConversion::None) {
            return at;
        } else {
            return writeArgument<Step.conversion>(at, std::get<Argument>(values));
        }
    }
    template <LogConversion Conversion, typename T> char* writeArgument(char* at, const T& value) const
    {
        constexpr bool isInteger = std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>;
        if constexpr (Conversion == LogConversion::Integer) {
            static_assert(isInteger, "%d takes an integer");
            return writeIntegerAt(at, value);
        } else {
            constexpr int decimals = Conversion == LogConversion::Fixed1 ? 1 : 2;
            if constexpr (isInteger) {
                return writeFixedAt<decimals>(at, std::int64_t{value});
            } else if constexpr (std::is_same_v<T, double>) {
                return writeFixedAt<decimals>(at, value);
            } else {
                static_assert(std::is_same_v<T, ext::Extended>, "%.Nf takes an integer, a double or an extended value");
                return writeFixedExtendedAt<decimals>(at, value);
            }
        }
    }
    static char* writeIntegerAt(char* at, std::int64_t value);
    // For Decimals 1 and 2.
    template <int Decimals> char* writeFixedAt(char* at, std::int64_t value) const;
    template <int Decimals> char* writeFixedAt(char* at, double value) const;
    template <int Decimals> char* writeFixedExtendedAt(char* at, const ext::Extended& value) const;
    // writeFixed with the rounding straight from the value and its digits
    // written for a constant count of decimals where it can.
    // Out of line, so that the callers' short paths keep no frame for it.
    template <int Decimals> [[gnu::noinline]] char* writeFixedDirect(char* at, FixedValue value) const;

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
    char* writeSeparator(char* at) const
    {
        std::memcpy(at, separatorBytes, sizeof separatorBytes);
        return at + separatorLength;
    }
    // value 10^-Decimals, shown: a value shown as zero has no sign.
    template <int Decimals> char* writeScaled(char* at, std::uint64_t value, bool negative) const;

    std::string separator;
    // The same bytes, copied four at a time.
    char separatorBytes[4] = {'.', 0, 0, 0};
    std::uint8_t separatorLength = 1;
};

}  // namespace mirror
