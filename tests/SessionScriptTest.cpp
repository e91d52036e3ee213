/*
 * Checks SessionScript::parse on one script that uses the events in their accepted forms, and on a
 * table of scripts that must fail. A good script yields its events in order, each with its line
 * number and its argument in first, second or text. A bad one yields the first error, with its
 * line and exact message, and no events.
 */
#include <gtest/gtest.h>

#include <string>

#include "SessionScript.h"

using namespace mirror;
using Kind = ScriptEvent::Kind;

namespace {

TEST(SessionScript, ReadsEveryEvent)
{
    // Also mixes in what the parser must tolerate: a CRLF line end, an empty line, leading blanks
    // and a last line without a newline.
    const SessionScript script = SessionScript::parse("# a comment\n"
                                                      "size 480 300\r\n"
                                                      "\n"
                                                      "focal  0x20\n"
                                                      "focal\n"
                                                      "   tangent off\n"
                                                      "calculations on\n"
                                                      "lines incoming\n"
                                                      "separator \xC3\xB7\n"
                                                      "activate\n"
                                                      "click -2147483648\n"
                                                      "new\n"
                                                      "paint");
    ASSERT_FALSE(script.error());
    const auto& e = script.events();
    // Thirteen lines less the comment and the empty line. ASSERT stops the test here, since the
    // checks below index up to e[10].
    ASSERT_EQ(e.size(), 11u);
    EXPECT_EQ(e[0].kind, Kind::Size);
    EXPECT_EQ(e[0].first, 480);
    EXPECT_EQ(e[0].second, 300);
    EXPECT_EQ(e[0].line, 2);
    EXPECT_EQ(e[1].kind, Kind::Focal);
    EXPECT_EQ(e[1].text, " 0x20") << "the text after one blank is kept as typed";
    EXPECT_EQ(e[2].text, "");
    EXPECT_EQ(e[3].kind, Kind::Tangent);
    // off is stored as 0 and on as 1, as the next check shows for calculations.
    EXPECT_EQ(e[3].first, 0);
    EXPECT_EQ(e[4].first, 1);
    EXPECT_EQ(e[5].kind, Kind::Lines);
    EXPECT_EQ(e[5].first, 0);
    // One character but two bytes in UTF-8; the separator is kept as its bytes.
    EXPECT_EQ(e[6].text, "\xC3\xB7");
    EXPECT_EQ(e[7].kind, Kind::Activate);
    EXPECT_EQ(e[8].first, INT32_MIN);
    EXPECT_EQ(e[9].kind, Kind::New);
    EXPECT_EQ(e[10].kind, Kind::Paint);
    EXPECT_EQ(e[10].line, 13);
}

TEST(SessionScript, NamesTheFirstBadLine)
{
    const struct {
        const char* text;
        int line;
        const char* what;
    } cases[] = {
        {"activate\nclick\n", 2, "\"click\" takes a row, a whole number in the 32-bit range"},
        {"click 2147483648", 1, "\"click\" takes a row, a whole number in the 32-bit range"},
        {"click 1.5", 1, "\"click\" takes a row, a whole number in the 32-bit range"},
        {"click 1 2", 1, "\"click\" takes a row, a whole number in the 32-bit range"},
        {"size 601", 1, "\"size\" takes a width and a height, whole numbers from 0 to 10000"},
        {"size -1 10", 1, "\"size\" takes a width and a height, whole numbers from 0 to 10000"},
        {"size 10001 10", 1, "\"size\" takes a width and a height, whole numbers from 0 to 10000"},
        {"tangent yes", 1, "\"tangent\" takes off or on"},
        {"calculations", 1, "\"calculations\" takes off or on"},
        {"lines both", 1, "\"lines\" takes incoming or reflected"},
        {"separator", 1, "\"separator\" takes one character"},
        {"separator ,.", 1, "\"separator\" takes one character"},
        {"separator \xC3", 1, "\"separator\" takes one character"},
        {"paint now", 1, "\"paint\" takes nothing after it"},
        {"\n\n# x\nredraw", 4, "unknown event \"redraw\""},
        {"activate\npaint\npaint 1\nbogus", 3, "\"paint\" takes nothing after it"},
    };
    for (const auto& c : cases) {
        const SessionScript script = SessionScript::parse(c.text);
        // Must stop the test on failure, because the next lines read through error().
        ASSERT_TRUE(script.error()) << c.text;
        EXPECT_EQ(script.error()->line, c.line) << c.text;
        EXPECT_EQ(script.error()->what, c.what) << c.text;
        // Holds even when good lines come before the bad one, as activate does in the first case.
        EXPECT_TRUE(script.events().empty());
    }
}

}  // namespace
