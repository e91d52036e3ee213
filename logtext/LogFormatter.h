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

#include "FixedNotation.h"
#include "LogFormat.h"

#include "Extended.h"

namespace mirror {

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

// Formats the log's printf-like lines ("%d", "%.2f", "%.1f") independently
// of the C library's locale, with the decimal separator given here. The
// format is known where the line is written and the arguments' types with
// it: the literal runs are copied in constant lengths and each value goes
// straight to its conversion. "%.Nf" gives FixedNotation's digits; most of
// the log's values take a short path here that rounds them from their binary
// form, where the 18-digit form cannot change the result.
class LogFormatter {
public:
    LogFormatter() : separator(".") { }
    // separator: one character, UTF-8 encoded.
    explicit LogFormatter(std::string_view separator);

    void setDecimalSeparator(std::string_view separator);
    const std::string& decimalSeparator() const { return separator; }

    // The line at the start of buffer, returned as a view into it. "%d"
    // takes std::int32_t or std::int64_t, "%.Nf" those, double or
    // ext::Extended; the buffer only ever grows, so one kept from line to
    // line is not filled anew for each:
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

private:
    static constexpr std::size_t maxNumberLength = FixedNotation::maxLength;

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
    // FixedNotation::write with the rounding straight from the value and its
    // digits written for a constant count of decimals where it can.
    // Out of line, so that the callers' short paths keep no frame for it.
    template <int Decimals> [[gnu::noinline]] char* writeFixedDirect(char* at, FixedValue value) const;

    // value 10^-Decimals, shown: a value shown as zero has no sign.
    template <int Decimals> char* writeScaled(char* at, std::uint64_t value, bool negative) const;

    std::string separator;
    FixedNotation notation;
};

}  // namespace mirror
