#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderRun.h"
#include "support/ExpectedLog.h"

namespace {

struct LimitCase {
    std::vector<std::string> arguments;
    const char* expectedLog;  // in tests/data, from the reference model
    const char* err;  // the report of a paint that ends in a fault
};

// The largest and smallest values each option accepts are drawn, not
// refused: the log is the reference model's at those extremes.
// The normal at the vertex row is vertical: its slope divides by zero.
TEST(RenderExtremes, TheOptionsOwnExtremesAreAccepted)
{
    const char* const divisionByZero = "tovanel-render: Floating point division by zero.\n";
    const LimitCase cases[] = {
        {{"--size", "10000x10000", "--focal", "2147483647", "--rays", "-2147483648,-1,0,5000,10000,2147483647"},
         "extreme_10000x10000_focus2147483647_tangent1.txt",
         divisionByZero},
        {{"--focal", "-2147483648", "--rays", "-2147483648,-1,0,204,408,2147483647"},
         "extreme_601x409_focus-2147483648_tangent1.txt",
         divisionByZero},
        {{"--size", "0x0", "--focal", "2147483647", "--no-tangent", "--rays", "-2147483648,-1,0,0,0,2147483647"},
         "extreme_0x0_focus2147483647_tangent0.txt",
         ""},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.expectedLog);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--log", "m.txt"});
        RunFolder folder;
        const RenderRun run = folder.run(arguments);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, *c.err ? 1 : 0);
        EXPECT_EQ(readWholeFile(folder / "m.txt"), readExpectedLog(c.expectedLog) + '\n');
    }
}

// Just past each extreme the value is refused.
TEST(RenderExtremes, OnePastTheExtremesIsRefused)
{
    const std::vector<std::string> cases[] = {
        {"--focal", "2147483648"},
        {"--focal", "-2147483649"},
        {"--size", "10001x10000", "--focal", "100"},
        {"--size", "10000x10001", "--focal", "100"},
        {"--size", "-1x10", "--focal", "100"},
        {"--focal", "100", "--rays", "-2147483649"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments[1]);
        RunFolder folder;
        const RenderRun run = folder.run(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("bad value"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// A separator that would make the log's numbers ambiguous reads as ".",
// given as the option or as a script's event.
TEST(RenderExtremes, ConfusableSeparatorsReadAsPoint)
{
    const std::string expected = "     X = (-1/400)Y^2 + (204/200)Y + 486.96\n";
    for (const char* symbol : {"5", "0", "-", "+", "\u2212", "\u00A0"}) {
        SCOPED_TRACE(symbol);
        RunFolder folder;
        const RenderRun option = folder.run({"--separator", symbol, "--focal", "100", "--rays", "154"});
        EXPECT_EQ(option.status, 0) << option.err;
        EXPECT_NE(option.out.find(expected), std::string::npos) << option.out;
        writeWholeFile(folder / "s.script", std::string("separator ,\nseparator ") + symbol + "\nactivate\npaint\n");
        const RenderRun script = folder.run({"--script", "s.script"});
        EXPECT_EQ(script.status, 0) << script.err;
        EXPECT_NE(script.out.find(expected), std::string::npos) << script.out;
    }
}

}  // namespace
