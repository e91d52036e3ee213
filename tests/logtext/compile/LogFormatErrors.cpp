// Log lines checked when they are compiled: tests/CMakeLists.txt compiles
// this file once for each LOG_FORMAT_CASE and expects case 0 to compile and
// every other case to stop with the error it names.
#include <cstdint>
#include <string>

#include "LogFormatter.h"

namespace {

#if LOG_FORMAT_CASE == 13
// A format one byte longer than a step's 2-byte offsets reach.
struct LongText {
    char text[0x10001];
};
constexpr LongText longText = [] {
    LongText format{};
    for (std::size_t i = 0; i + 1 < sizeof format.text; ++i) {
        format.text[i] = 'x';
    }
    return format;
}();
#endif

}  // namespace

void formatLine(std::string& out, [[maybe_unused]] const char* runtimeFormat)
{
    const mirror::LogFormatter formatter;
#if LOG_FORMAT_CASE == 0
    formatter.formatLine<"%d%% of %d rays, %.1f%%">(out, 75, std::int64_t{4}, -75.96);
    formatter.formatLine<"%%%%%%%%">(out);  // as many "%%" as a format may hold
    formatter.formatLine<"%.2f %.1f">(out, mirror::ext::Extended(0.5), 7);
#elif LOG_FORMAT_CASE == 1
    formatter.formatLine<"%d and %d">(out, 1);
#elif LOG_FORMAT_CASE == 2
    formatter.formatLine<"%.2f">(out);
#elif LOG_FORMAT_CASE == 3
    formatter.formatLine<"%d">(out, 1, 2);
#elif LOG_FORMAT_CASE == 4
    formatter.formatLine<"no placeholder">(out, 1);
#elif LOG_FORMAT_CASE == 5
    formatter.formatLine<"%x">(out, 1);
#elif LOG_FORMAT_CASE == 6
    formatter.formatLine<"100 %">(out, 1);
#elif LOG_FORMAT_CASE == 7
    formatter.formatLine<"%.3f">(out, 1);
#elif LOG_FORMAT_CASE == 8
    formatter.formatLine<"%5d">(out, 1);
#elif LOG_FORMAT_CASE == 9
    formatter.formatLine<"%.2">(out, 1);
#elif LOG_FORMAT_CASE == 10
    formatter.formatLine<"%f">(out, 1);
#elif LOG_FORMAT_CASE == 11
    formatter.formatLine<"%%%%%%%%%%">(out);
#elif LOG_FORMAT_CASE == 12
    formatter.formatLine<runtimeFormat>(out, 1);
#elif LOG_FORMAT_CASE == 13
    formatter.formatLine<longText.text>(out);
#elif LOG_FORMAT_CASE == 14
    formatter.formatLine<"%d">(out, 1.5);
#elif LOG_FORMAT_CASE == 15
    formatter.formatLine<"%.2f">(out, 1.5f);
#endif
}
