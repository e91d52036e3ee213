// tovanel-render at its limits: short of address space, with a script that
// never ends its line or holds more events than memory, and with bytes in a
// bad line that a terminal would obey.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "RenderRun.h"

namespace {

constexpr rlim_t MB = rlim_t{1} << 20;
const std::string prefix = "tovanel-render: ";
const std::string rayShortage = prefix + "Not enough memory to add another ray.\n";
const std::string writeShortage = prefix + "Not enough memory to write l.txt.\n";
const int hung = 128 + SIGXCPU;

// AddressSanitizer reserves terabytes of address space, and an emulator's
// own use is not the program's.
bool addressLimitsApply()
{
#if defined(__SANITIZE_ADDRESS__) || TOVANEL_RENDER_EMULATED
    return false;
#elif defined(__has_feature)
    return !__has_feature(address_sanitizer);
#else
    return true;
#endif
}

// The window's first showing, n clicks and a paint that logs every ray.
std::string clicks(int n)
{
    std::string script = "activate\n";
    for (int i = 0; i < n; ++i)
        script += "click " + std::to_string(20 + i * 37 % 370) + '\n';
    return script + "paint\n";
}

double secondsOf(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 20,000 rays (14 MB of log) under limits from well below what the session
// needs to well above it. Where the session fits, the log is written whole,
// or the shortage is reported in words with exit 1: never as
// "std::bad_alloc" with exit 2 and no file, as a second copy of the log made
// it between about 40 and 70 MB.
TEST(RenderLimits, LogIsWrittenWhereverTheSessionFits)
{
    if (!addressLimitsApply())
        GTEST_SKIP() << "limits on the address space do not apply to this build";
    RunFolder folder;
    writeWholeFile(folder / "c.script", clicks(20000));
    ASSERT_EQ(folder.run({"--script", "c.script", "--log", "full.txt"}).status, 0);
    const std::string whole = readWholeFile(folder / "full.txt");
    int fitted = 0;
    int written = 0;
    for (rlim_t limit = 16; limit <= 96; limit += 4) {
        SCOPED_TRACE(testing::Message() << limit << " MB");
        std::filesystem::remove(folder / "l.txt");
        const RenderRun run = folder.run({"--script", "c.script", "--log", "l.txt"}, {}, {limit * MB, 20});
        EXPECT_EQ(run.err.find("bad_alloc"), std::string::npos) << run.err;
        if (run.err.starts_with(rayShortage)) {
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(run.err == rayShortage || run.err == rayShortage + writeShortage) << run.err;
            EXPECT_EQ(std::filesystem::exists(folder / "l.txt"), run.err == rayShortage);
            continue;
        }
        ++fitted;
        if (run.err.empty()) {
            ++written;
            EXPECT_EQ(run.status, 0);
            EXPECT_TRUE(readWholeFile(folder / "l.txt") == whole) << "the log differs from the one without a limit";
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, writeShortage);
        }
    }
    EXPECT_GT(fitted, 0) << "no limit let the session fit";
    EXPECT_GT(written, fitted / 2) << "the log was written under " << written << " of the " << fitted
                                   << " limits that the session fits";
    EXPECT_LT(fitted, 21) << "every limit let the session fit";
}

// 100,000 rays (70 MB of log) under limits around what the log needs: a log
// that cannot double its storage grew by one line at a time and copied all
// of itself each time, for minutes. Each run must end about as soon as
// without a limit.
TEST(RenderLimits, LogPastTheLimitIsReportedWithoutDelay)
{
    if (!addressLimitsApply())
        GTEST_SKIP() << "limits on the address space do not apply to this build";
    RunFolder folder;
    writeWholeFile(folder / "c.script", clicks(100000));
    const double free = secondsOf([&] { ASSERT_EQ(folder.run({"--script", "c.script", "--log", "l.txt"}).status, 0); });
    const double bound = std::max(2.0, 4 * free);
    int reported = 0;
    for (rlim_t limit = 60; limit <= 180; limit += 10) {
        SCOPED_TRACE(testing::Message() << limit << " MB");
        RenderRun run;
        const double seconds = secondsOf([&] {
            run = folder.run({"--script", "c.script", "--log", "l.txt"}, {}, {limit * MB, 20});
        });
        EXPECT_NE(run.status, hung) << "the run was stopped after 20 s of processor time";
        EXPECT_LT(seconds, bound) << "without a limit: " << free << " s";
        if (run.err.starts_with(rayShortage)) {
            ++reported;
            EXPECT_EQ(run.status, 1);
        } else {
            EXPECT_TRUE(run.status == 0 || run.err == writeShortage) << run.status << ' ' << run.err;
        }
    }
    EXPECT_GT(reported, 0) << "no limit was too small for the log";
    EXPECT_LT(reported, 13) << "no limit let the log fit";
}

// More events than memory holds: the parser says so at the line it reached,
// with exit 1, and writes nothing.
TEST(RenderLimits, ScriptBeyondMemoryIsReportedAtItsLine)
{
    if (!addressLimitsApply())
        GTEST_SKIP() << "limits on the address space do not apply to this build";
    RunFolder folder;
    std::string script;
    for (int i = 0; i < 3000000; ++i)
        script += "click 1\n";
    writeWholeFile(folder / "c.script", script);
    script.clear();
    script.shrink_to_fit();
    const RenderRun run = folder.run({"--script", "c.script", "--log", "l.txt"}, {}, {60 * MB, 20});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(std::regex_match(run.err,
                                 std::regex(prefix
                                            + "c\\.script:[1-9][0-9]*: not enough memory to hold "
                                              "the script's events\n")))
        << run.err;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"c.script"});
}

// A line is at most 4096 bytes before its newline: one longer is a script
// error at its number, found without reading the rest of it, so that an
// endless line (/dev/zero) ends at once.
TEST(RenderLimits, LongLineIsAScriptError)
{
    std::string comment(4096, 'x');
    comment[0] = '#';
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::string err;
    } cases[] = {
        {{"--script", "-", "--log", "l.txt"}, "activate\n" + comment + "\npaint\n", 0, ""},
        {{"--script", "-", "--log", "l.txt"}, "activate\n" + comment + "\r\npaint\n", 0, ""},
        {{"--script", "-", "--log", "l.txt"},
         "activate\n\n" + comment + "x\npaint\n",
         2,
         prefix + "<stdin>:3: a line longer than 4096 bytes\n"},
        {{"--script", "-", "--log", "l.txt"},
         "activate\n" + std::string(50 << 20, 'q'),
         2,
         prefix + "<stdin>:2: a line longer than 4096 bytes\n"},
        {{"--script", "/dev/zero", "--log", "l.txt"}, "", 2, prefix + "/dev/zero:1: a line longer than 4096 bytes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[1] + " " + c.input.substr(0, 12));
        RunFolder folder;
        const rlim_t space = addressLimitsApply() ? 4096 * MB : RLIM_INFINITY;
        const RenderRun run = folder.run(c.arguments, c.input, {space, 10});
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.err == c.err) << run.err.substr(0, 200);
        EXPECT_EQ(std::filesystem::exists(folder / "l.txt"), c.status == 0);
    }
}

// A bad line reaches the terminal with its control characters and stray
// bytes escaped, and cut after 80 characters: a script can neither set the
// terminal's title nor clear its screen, nor fill it.
TEST(RenderLimits, BadLineIsEchoedHarmlessly)
{
    RunFolder folder;
    const RenderRun title = folder.run({"--script", "-"}, "\x1b]0;owned\x07\x1b[2J\xff\n");
    EXPECT_EQ(title.status, 2);
    EXPECT_EQ(title.err, prefix + "<stdin>:1: unknown event \"\\x1b]0;owned\\x07\\x1b[2J\\xff\"\n");
    const RenderRun longWord = folder.run({"--script", "-"}, "activate\n" + std::string(4000, 'w') + "\n");
    EXPECT_EQ(longWord.status, 2);
    EXPECT_TRUE(longWord.err == prefix + "<stdin>:2: unknown event \"" + std::string(80, 'w') + "\u2026\"\n")
        << longWord.err.substr(0, 200);
}

}  // namespace
