#include "TextLog.h"

#include <gtest/gtest.h>

#include <cstring>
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

}  // namespace
