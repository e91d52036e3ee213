// Log lines checked when they are compiled: tests/CMakeLists.txt compiles
// this file once for each LOG_FORMAT_CASE and expects case 0 to compile and
// every other case to stop with the error it names.
#include <array>
#include <string>

#include "LogFormatter.h"

void formatLine(std::string& out, [[maybe_unused]] const char* runtimeFormat)
{
    const mirror::LogFormatter formatter;
#if LOG_FORMAT_CASE == 0
    formatter.format(out, "%d%% of %d rays, %.1f%%", {75, 4, -75.96});
    formatter.format(out, "%%%%%%%%", {});  // as many "%%" as a format may hold
#elif LOG_FORMAT_CASE == 1
    formatter.format(out, "%d and %d", {1});
#elif LOG_FORMAT_CASE == 2
    formatter.format(out, "%.2f", {});
#elif LOG_FORMAT_CASE == 3
    formatter.format(out, "%d", {1, 2});
#elif LOG_FORMAT_CASE == 4
    formatter.format(out, "no placeholder", {1});
#elif LOG_FORMAT_CASE == 5
    formatter.format(out, "%x", {1});
#elif LOG_FORMAT_CASE == 6
    formatter.format(out, "100 %", {1});
#elif LOG_FORMAT_CASE == 7
    formatter.format(out, "%.3f", {1});
#elif LOG_FORMAT_CASE == 8
    formatter.format(out, "%5d", {1});
#elif LOG_FORMAT_CASE == 9
    formatter.format(out, "%.2", {1});
#elif LOG_FORMAT_CASE == 10
    formatter.format(out, "%f", {1});
#elif LOG_FORMAT_CASE == 11
    formatter.format(out, "%%%%%%%%%%", {});
#elif LOG_FORMAT_CASE == 12
    formatter.format(out, runtimeFormat, {1});
#elif LOG_FORMAT_CASE == 13
    static constexpr auto longText = [] {
        std::array<char, 0x10001> text{};
        text.fill('x');
        text.back() = '\0';
        return text;
    }();
    formatter.format(out, longText.data(), {});
#endif
}
