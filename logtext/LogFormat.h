#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace mirror {

// A format that fails to parse calls one of these during the compile-time
// parse; they are not constexpr, so the compiler stops there and names the
// fault: "call to non-'constexpr' function
// 'void mirror::logFormatError::unsupportedConversion()'".
namespace logFormatError {
inline void unsupportedConversion() { }
inline void morePlaceholdersThanArguments() { }
inline void moreArgumentsThanPlaceholders() { }
inline void tooManyPercentEscapes() { }
inline void formatTooLong() { }
}  // namespace logFormatError

enum class LogConversion : std::uint8_t { None, Integer, Fixed1, Fixed2 };

// Appends text[offset, offset + length), then the next argument in the
// conversion's notation (None: no argument).
struct LogFormatStep {
    std::uint16_t offset = 0;
    std::uint16_t length = 0;
    LogConversion conversion = LogConversion::None;

    friend bool operator==(const LogFormatStep&, const LogFormatStep&) = default;
};

// A log line's format for Arguments values, parsed once, at compile time,
// into steps. The conversions are "%d" (an integer), "%.1f" and "%.2f"
// (fixed notation); "%%" is a percent sign. A string that is not a
// constant, another conversion or a placeholder count other than Arguments
// does not compile:
//   LogFormat<2>("(%d, %.2f)")  -> "(" %d, ", " %.2f, ")"
//   LogFormat<1>("%d%% done")   -> "" %d, "%", " done"
//   LogFormat<0>("")            -> no steps
//   LogFormat<1>("%x")          -> error: unsupportedConversion
//   LogFormat<1>("%d and %d")   -> error: morePlaceholdersThanArguments
//   LogFormat<2>("%d")          -> error: moreArgumentsThanPlaceholders
// The object is rebuilt from its constant value at every call, so it is
// kept small: 2-byte offsets (formats up to 65535 bytes) and room for at
// most maxPercentEscapes escapes, each of which splits a literal run.
template <std::size_t Arguments> class LogFormat {
public:
    static constexpr std::size_t maxPercentEscapes = 4;
    static_assert(Arguments + 1 + maxPercentEscapes <= 0xFF, "the step count is kept in one byte");

    consteval LogFormat(const char* format) : text(format)
    {
        const std::string_view view = format;
        if (view.size() > 0xFFFF) {
            logFormatError::formatTooLong();
        }
        std::size_t placeholders = 0;
        std::size_t escapes = 0;
        std::size_t runStart = 0;
        std::size_t at = 0;
        while ((at = findPercent(view, at)) != std::string_view::npos) {
            const std::string_view rest = view.substr(at);
            if (rest.starts_with("%%")) {
                if (++escapes > maxPercentEscapes) {
                    logFormatError::tooManyPercentEscapes();
                }
                // The run keeps the first '%' and resumes after the second.
                addStep(runStart, at + 1, LogConversion::None);
                at += 2;
                runStart = at;
                continue;
            }
            LogConversion conversion = LogConversion::None;
            std::size_t length = 0;
            if (rest.starts_with("%d")) {
                conversion = LogConversion::Integer;
                length = 2;
            } else if (rest.starts_with("%.1f")) {
                conversion = LogConversion::Fixed1;
                length = 4;
            } else if (rest.starts_with("%.2f")) {
                conversion = LogConversion::Fixed2;
                length = 4;
            } else {
                logFormatError::unsupportedConversion();
            }
            if (placeholders == Arguments) {
                logFormatError::morePlaceholdersThanArguments();
            }
            ++placeholders;
            addStep(runStart, at, conversion);
            at += length;
            runStart = at;
        }
        if (placeholders != Arguments) {
            logFormatError::moreArgumentsThanPlaceholders();
        }
        if (runStart < view.size()) {
            addStep(runStart, view.size(), LogConversion::None);
        }
    }

    constexpr const char* source() const { return text; }
    constexpr std::span<const LogFormatStep> steps() const { return {table.data(), count}; }

private:
    // string_view::find by index: GCC's sanitizers leave its null check on
    // the found pointer unfolded where the text is a template argument.
    static consteval std::size_t findPercent(std::string_view view, std::size_t from)
    {
        for (std::size_t i = from; i < view.size(); ++i) {
            if (view[i] == '%') {
                return i;
            }
        }
        return std::string_view::npos;
    }

    consteval void addStep(std::size_t begin, std::size_t end, LogConversion conversion)
    {
        table[count++] = {static_cast<std::uint16_t>(begin), static_cast<std::uint16_t>(end - begin), conversion};
    }

    const char* text;
    std::array<LogFormatStep, Arguments + 1 + maxPercentEscapes> table{};
    std::uint8_t count = 0;
};

}  // namespace mirror
