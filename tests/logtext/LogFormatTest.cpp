/*
 * Checks how a format string is cut into steps, each a run of literal text with at most one
 * conversion after it. A helper turns the steps back into text, so that whole parses compare as
 * strings in a table. The assertions at the end examine one parse during compilation, down to its
 * byte offsets.
 */
#include "LogFormat.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace mirror {
namespace {

// The steps as text: each literal run in quotes, then its conversion.
template <std::size_t N> std::string describe(const LogFormat<N>& format)
{
    std::string text;
    for (const LogFormatStep& step : format.steps()) {
        if (!text.empty()) {
            text += ' ';
        }
        text += '"';
        text += std::string_view(format.source()).substr(step.offset, step.length);
        text += '"';
        switch (step.conversion) {
        // A run that ends at "%%" or at the end of the format shows as quotes alone.
        case LogConversion::None:
            break;
        case LogConversion::Integer:
            text += " %d";
            break;
        case LogConversion::Fixed1:
            text += " %.1f";
            break;
        case LogConversion::Fixed2:
            text += " %.2f";
            break;
        }
    }
    return text;
}

TEST(LogFormat, ParsedIntoRunsAndConversions)
{
    // The template argument counts conversions, not steps: "%%d %%.2f" makes three steps with 0.
    // No empty run follows a last conversion, so "%d" is one step.
    const struct {
        std::string steps;
        const char* expected;
    } cases[] = {
        {describe(LogFormat<2>("(%d, %.2f)")), R"~("(" %d ", " %.2f ")")~"},
        {describe(LogFormat<1>("%d")), R"~("" %d)~"},
        {describe(LogFormat<3>("%.1f%.2f%d")), R"~("" %.1f "" %.2f "" %d)~"},
        {describe(LogFormat<0>("")), ""},
        {describe(LogFormat<0>("plain text")), R"~("plain text")~"},
        {describe(LogFormat<1>("angle is %.1f\u00B0")), "\"angle is \" %.1f \"\u00B0\""},
        // "%%" ends a run after its first '%' and the next run starts after
        // the second.
        {describe(LogFormat<3>("%d%% of %d rays, %.1f%%")), R"~("" %d "%" " of " %d " rays, " %.1f "%")~"},
        {describe(LogFormat<0>("%%d %%.2f")), R"~("%" "d %" ".2f")~"},
        {describe(LogFormat<0>("%%%%%%%%")), R"~("%" "%" "%" "%")~"},
        {describe(LogFormat<4>("    Endpoints at +- dy are (%d,%d) and (%d,%d)")),
         R"~("    Endpoints at +- dy are (" %d "," %d ") and (" %d "," %d ")")~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.steps, c.expected);
    }
}

// The parse is a constant: nothing of it is left to run.
constexpr LogFormat<2> vertex("     Vertex at (h=%d,k=%d)");
static_assert(vertex.steps().size() == 3);
// Offsets count source bytes, placeholders included: the first run fills 0 to 17, "%d" takes 18
// and 19, the next run starts at 20.
static_assert(vertex.steps()[0] == LogFormatStep{0, 18, LogConversion::Integer});
static_assert(vertex.steps()[1] == LogFormatStep{20, 3, LogConversion::Integer});
static_assert(vertex.steps()[2] == LogFormatStep{25, 1, LogConversion::None});

}  // namespace
}  // namespace mirror
