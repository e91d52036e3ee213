#include "LogLineIndex.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "TextLog.h"

using namespace mirror;

namespace {

using Lines = std::vector<std::string>;
using Change = LogLineIndex::Change;

// n lines of different lengths, an empty one on every eleventh.
Lines numbered(int n)
{
    Lines lines;
    for (int i = 0; i < n; ++i)
        lines.push_back(i % 11 == 10 ? std::string() : "line " + std::to_string(i) + std::string(i % 5, '.'));
    return lines;
}

// Each line read by number and in a row against the text split at '\n'.
void expectLines(const LogLineIndex& index, const TextLog& log, const Lines& lines)
{
    const Lines expected = lines.empty() ? Lines{""} : lines;
    ASSERT_TRUE(index.current());
    ASSERT_EQ(index.lineCount(), expected.size());
    EXPECT_EQ(index.size(), log.text().size());
    std::size_t start = 0;
    std::string_view inRow = index.line(0);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(index.lineStart(i), start) << "line " << i;
        EXPECT_EQ(index.line(i), expected[i]) << "line " << i;
        EXPECT_EQ(inRow, expected[i]) << "line " << i << " read in a row";
        if (i + 1 < expected.size())
            inRow = index.next(inRow);
        start += expected[i].size() + 1;
    }
}

// What an observer is told: the pieces of each line joined, and whether its
// '\n' was seen; it throws on request, as a full memory would.
struct Recorder {
    void restart()
    {
        lines.assign(1, std::string());
        ++restarts;
    }
    void scanned(std::size_t line, std::string_view piece)
    {
        ASSERT_EQ(line + 1, lines.size()) << "pieces come in order, for the last line";
        ASSERT_FALSE(piece.empty());
        failIfAsked(line, false);
        lines.back() += piece;
    }
    void ended(std::size_t line)
    {
        ASSERT_EQ(line + 1, lines.size());
        failIfAsked(line, true);
        lines.emplace_back();
    }
    void failIfAsked(std::size_t line, bool end)
    {
        if (throwAt == line && throwAtEnd == end) {
            throwAt = std::size_t(-1);
            throw std::bad_alloc();
        }
    }

    Lines lines{""};
    int restarts = 0;
    std::size_t throwAt = std::size_t(-1);
    bool throwAtEnd = false;
};

}  // namespace

// Around the marks every 32 lines, built at once and a few lines at a time,
// as clicks extend the log.
TEST(LogLineIndex, LinesAsTheTextSplitAtNewlines)
{
    for (const int n : {0, 1, 2, 31, 32, 33, 64, 65, 200}) {
        for (const int step : {n > 0 ? n : 1, 1, 19}) {
            SCOPED_TRACE(testing::Message() << n << " lines, " << step << " at a time");
            const Lines text = numbered(n);
            TextLog log;
            Recorder recorder;
            LogLineIndex index(log);
            LogLineIndex unobserved(log);
            EXPECT_EQ(index.update(recorder), Change::None);
            for (int i = 0; i < n; i += step) {
                for (int j = i; j < std::min(i + step, n); ++j)
                    log.append(text[std::size_t(j)]);
                const bool grew = !text[std::size_t(i)].empty() || i > 0;
                EXPECT_EQ(index.update(recorder), grew ? Change::Extended : Change::None);
                EXPECT_EQ(index.update(recorder), Change::None);
                EXPECT_EQ(unobserved.update(), grew ? Change::Extended : Change::None);
            }
            expectLines(index, log, text);
            expectLines(unobserved, log, text);
            EXPECT_EQ(recorder.lines, text.empty() ? Lines{""} : text);
            EXPECT_EQ(recorder.restarts, 0);
        }
    }
}

// A clear, a text set aside and given back or a rescan between two updates
// makes the next one start again, even when the new text is longer.
TEST(LogLineIndex, StartsAgainAfterAClear)
{
    TextLog log;
    Recorder recorder;
    LogLineIndex index(log);
    for (const std::string& line : numbered(40))
        log.append(line);
    EXPECT_EQ(index.update(recorder), Change::Extended);
    log.clear();
    EXPECT_FALSE(index.current());
    const Lines again = numbered(70);
    for (const std::string& line : again)
        log.append(line);
    EXPECT_FALSE(index.current());
    EXPECT_EQ(index.update(recorder), Change::Rebuilt);
    expectLines(index, log, again);
    EXPECT_EQ(recorder.lines, again);
    EXPECT_EQ(recorder.restarts, 1);

    TextLog::Text aside = log.takeText();
    log.restoreText(std::move(aside));
    EXPECT_EQ(index.update(recorder), Change::Rebuilt) << "the same text given back";
    index.rescan();
    EXPECT_EQ(index.update(recorder), Change::Rebuilt);
    expectLines(index, log, again);
    EXPECT_EQ(recorder.lines, again);
    EXPECT_EQ(recorder.restarts, 3);

    log.clear();
    EXPECT_EQ(index.update(recorder), Change::Rebuilt);
    expectLines(index, log, {});
    EXPECT_EQ(recorder.lines, Lines{""});
}

// An observer that fails leaves the index where it was, at the mark's line
// and elsewhere: at the end of the line it was told last, or past its '\n'.
// The next update makes the same call again and ends where one that never
// failed would.
TEST(LogLineIndex, FailedCallIsMadeAgain)
{
    const struct {
        std::size_t line;
        bool atEnd;
        std::size_t linesIndexed;
    } cases[] = {
        {0, true, 1}, {5, false, 6}, {5, true, 6}, {31, true, 32}, {33, false, 34}, {63, true, 64},
    };
    const Lines text = numbered(70);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "failing at line " << c.line << (c.atEnd ? "'s end" : ""));
        TextLog log;
        Recorder recorder;
        LogLineIndex index(log);
        log.append(text[0]);
        index.update(recorder);
        for (std::size_t i = 1; i < text.size(); ++i)
            log.append(text[i]);
        recorder.throwAt = c.line;
        recorder.throwAtEnd = c.atEnd;
        EXPECT_THROW(index.update(recorder), std::bad_alloc);
        EXPECT_TRUE(index.current());
        EXPECT_EQ(index.lineCount(), c.linesIndexed);
        EXPECT_EQ(recorder.lines.size(), c.linesIndexed);
        EXPECT_EQ(index.line(c.line), recorder.lines[c.line]);
        EXPECT_EQ(index.update(recorder), Change::Extended);
        expectLines(index, log, text);
        EXPECT_EQ(recorder.lines, text);
    }
}
