#include "TextLog.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

using namespace mirror;

namespace {

// A line written in place: the room is written first, and only endLine makes
// it part of the text.
void writeLine(TextLog& log, std::string_view line)
{
    char* const at = log.beginLine(line.size() + 40);
    std::memcpy(at, line.data(), line.size());
    std::memset(at + line.size(), '#', 40);
    log.endLine(at + line.size());
}

// The text after each step, and it is never a null pointer, not even empty
// (the window scans it with memchr).
TEST(TextLog, TextInEveryState)
{
    TextLog log;
    const auto expectText = [&log](std::string_view text, std::size_t lines, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(log.text(), text);
        EXPECT_EQ(log.lineCount(), lines);
        EXPECT_NE(log.text().data(), nullptr);
    };
    expectText("", 0, "new");
    log.append("");
    expectText("", 1, "an empty first line, before any storage");
    log.clear();
    writeLine(log, "Ray at y=30");
    log.append("");
    writeLine(log, "     Slope is 0.87");
    expectText("Ray at y=30\n\n     Slope is 0.87", 3, "lines written in place and appended");
    TextLog::Text aside = log.takeText();
    expectText("", 0, "text taken");
    log.append("Normal line");
    expectText("Normal line", 1, "a line after the text was taken");
    log.restoreText(std::move(aside));
    expectText("Ray at y=30\n\n     Slope is 0.87", 3, "text restored");
    log.clear();
    expectText("", 0, "cleared");
    log.beginLine(100);
    expectText("", 0, "room given, line not ended");
}

// n lines of 40 bytes under an allocator that refuses storage beyond a
// limit: either the new block alone (a cap on one allocation) or the old
// and new blocks together (an address space, where the copy needs both).
// Growing by the exact room once doubling fails copies the whole log once a
// line near the limit; the copies must stay O(log n).
TEST(TextLog, CopiesStayLogarithmicWhenMemoryRunsShort)
{
    enum class Limit { OneBlock, BothBlocks };
    const struct {
        std::size_t lines;
        Limit limit;
        double share;  // the limit, as a share of the whole text
    } cases[] = {
        {1000, Limit::OneBlock, 1.0},     {100000, Limit::OneBlock, 1.0},   {100000, Limit::OneBlock, 1.3},
        {1000, Limit::BothBlocks, 2.0},   {100000, Limit::BothBlocks, 2.0}, {100000, Limit::BothBlocks, 2.7},
        {100000, Limit::BothBlocks, 1.0}, {100000, Limit::OneBlock, 0.6},
    };
    const std::string line(40, 'r');
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, limit " << c.share << " of the text, "
                                        << (c.limit == Limit::OneBlock ? "one block" : "both blocks"));
        const std::size_t whole = c.lines * (line.size() + 1) - 1;
        const auto limit = static_cast<std::size_t>(c.share * static_cast<double>(whole));
        TextLog log;
        std::size_t copies = 0;
        log.setGrowthCheck([&](std::size_t bytes) {
            const std::size_t held = c.limit == Limit::BothBlocks ? log.capacity() : 0;
            if (held + bytes > limit)
                throw std::bad_alloc();
            ++copies;
        });
        std::size_t written = 0;
        try {
            for (; written < c.lines; ++written)
                log.append(line);
        } catch (const std::bad_alloc&) {
        }
        const bool fits = c.limit == Limit::OneBlock ? limit >= whole : limit >= 2 * whole;
        EXPECT_EQ(written == c.lines, fits);
        EXPECT_EQ(log.lineCount(), written);
        EXPECT_EQ(log.text().size(), written == 0 ? 0 : written * (line.size() + 1) - 1);
        EXPECT_LE(copies, static_cast<std::size_t>(3 * std::bit_width(c.lines))) << written << " lines written";
    }
}

}  // namespace
