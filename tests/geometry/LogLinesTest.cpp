#include "LogLines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "TextLog.h"

using namespace mirror;

namespace {

// Every character below U+0100 one pixel wide, 1/64 pixel units; a limit of
// `pixels`.
void setOnePixelAdvances(LogLines& lines, std::uint32_t pixels)
{
    for (int c = 0x20; c < 0x100; ++c)
        lines.advances()[c] = (c < 0x7F || c >= 0xA0) ? 64 : LogLines::unknown;
    lines.setLimit(pixels * 64);
}

std::vector<std::uint32_t> starts(const LogLines& lines)
{
    return {lines.starts(), lines.starts() + lines.lineCount() + 1};
}

std::vector<std::uint32_t> wide(const LogLines& lines) { return {lines.wide(), lines.wide() + lines.wideCount()}; }

}  // namespace

TEST(LogLines, StartsAndChanges)
{
    TextLog log;
    LogLines lines(log);
    EXPECT_EQ(lines.update(), LogLines::Change::None);
    EXPECT_EQ(starts(lines), (std::vector<std::uint32_t>{0, 1})) << "an empty log is one empty line";
    log.append("a");
    log.append("");
    log.append("bc");
    EXPECT_EQ(lines.update(), LogLines::Change::Extended);
    EXPECT_EQ(starts(lines), (std::vector<std::uint32_t>{0, 2, 3, 6}));
    EXPECT_EQ(lines.update(), LogLines::Change::None);
    log.clear();
    log.append("xyz");
    EXPECT_EQ(lines.update(), LogLines::Change::Rebuilt) << "a clear, then a longer text";
    EXPECT_EQ(starts(lines), (std::vector<std::uint32_t>{0, 4}));
    TextLog::Text aside = log.takeText();
    log.restoreText(std::move(aside));
    EXPECT_EQ(lines.update(), LogLines::Change::Rebuilt) << "the same text given back";
    EXPECT_EQ(starts(lines), (std::vector<std::uint32_t>{0, 4}));
}

// Lines whose advances add up to more than the limit, or with a character
// the table has no advance for, are wide: a limit of 10 one-pixel characters.
TEST(LogLines, WideLines)
{
    struct Case {
        const char* line;
        bool wide;
    };
    const Case cases[] = {
        {"", false},
        {"0123456789", false},
        {"0123456789a", true},
        {"12345678\xC2\xB0", false},  // the degree sign from the table
        {"123456789\xC2\xB0x", true},
        {"1\xE2\x82\xAC", true},  // the euro sign is not in the table
        {"1\x80", true},  // a stray continuation byte
        {"1\xC3", true},  // a cut-off sequence at the line's end
        {"a\tb", true},  // a tab has no advance
        {"\xC2\x85", true},  // a C1 control has none either
    };
    TextLog log;
    LogLines lines(log);
    setOnePixelAdvances(lines, 10);
    std::vector<std::uint32_t> expected;
    for (const Case& c : cases) {
        if (c.wide)
            expected.push_back(static_cast<std::uint32_t>(log.lineCount()));
        log.append(c.line);
    }
    lines.update();
    EXPECT_EQ(wide(lines), expected);
    setOnePixelAdvances(lines, 20);
    EXPECT_EQ(lines.update(), LogLines::Change::Rebuilt) << "a new limit";
    EXPECT_EQ(wide(lines), (std::vector<std::uint32_t>{5, 6, 7, 8, 9}));
}

// A log grown a few lines at a time, its index updated after each step,
// indexes as one built from the whole text at once.
TEST(LogLines, GrownAsBuiltWhole)
{
    std::mt19937 random(7);
    TextLog log;
    LogLines grown(log);
    setOnePixelAdvances(grown, 12);
    for (int step = 0; step < 300; ++step) {
        for (int n = static_cast<int>(random() % 4); n > 0; --n) {
            std::string line(random() % 20, 'x');
            if (random() % 5 == 0)
                line += "\xC2\xB0";
            log.append(line);
        }
        grown.update();
        LogLines whole(log);
        setOnePixelAdvances(whole, 12);
        whole.update();
        ASSERT_EQ(starts(grown), starts(whole)) << "step " << step;
        ASSERT_EQ(wide(grown), wide(whole)) << "step " << step;
    }
    EXPECT_GT(grown.wideCount(), 50u);
    EXPECT_LT(grown.wideCount(), grown.lineCount());
}
