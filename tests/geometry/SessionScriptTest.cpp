/*
 * Tests the text form of a session in both directions: parse, or feed in pieces followed by
 * finish, turns lines into events or into one error with its line number, and format turns an
 * event back into a line. The parsing tests compare events and messages with tables. The
 * formatting tests go through readsBack, which formats an event, parses the line and compares the
 * two, so format is held to what the parser accepts and not to a fixed spelling. An event that no
 * line can express must be refused.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "SessionScript.h"

using namespace mirror;
using Kind = ScriptEvent::Kind;

namespace {

TEST(SessionScript, ReadsEveryEvent)
{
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
    ASSERT_EQ(e.size(), 11u);
    EXPECT_EQ(e[0].kind, Kind::Size);
    EXPECT_EQ(e[0].first, 480);
    EXPECT_EQ(e[0].second, 300);
    EXPECT_EQ(e[0].line, 2);
    EXPECT_EQ(e[1].kind, Kind::Focal);
    EXPECT_EQ(e[1].text, " 0x20") << "the text after one blank is kept as typed";
    // A bare "focal" is a valid event with empty text, unlike "separator" or "calculations", which
    // are errors with nothing after them.
    EXPECT_EQ(e[2].text, "");
    EXPECT_EQ(e[3].kind, Kind::Tangent);
    // Word arguments are stored as numbers in first: "off" and "incoming" give 0, "on" gives 1.
    EXPECT_EQ(e[3].first, 0);
    EXPECT_EQ(e[4].first, 1);
    EXPECT_EQ(e[5].kind, Kind::Lines);
    EXPECT_EQ(e[5].first, 0);
    EXPECT_EQ(e[6].text, "\xC3\xB7");
    EXPECT_EQ(e[7].kind, Kind::Activate);
    EXPECT_EQ(e[8].first, INT32_MIN);
    EXPECT_EQ(e[9].kind, Kind::New);
    EXPECT_EQ(e[10].kind, Kind::Paint);
    EXPECT_EQ(e[10].line, 13);
}

TEST(SessionScript, NamesTheFirstBadLine)
{
    // The last case has bad lines at 3 and 4 and must report 3. The separator is measured in
    // characters, not bytes: a lone \xC3 starts a two-byte UTF-8 sequence that never ends, so it
    // is no character, while \xC3\xB7 is accepted elsewhere as one.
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
        ASSERT_TRUE(script.error()) << c.text;
        EXPECT_EQ(script.error()->line, c.line) << c.text;
        EXPECT_EQ(script.error()->what, c.what) << c.text;
        // An error leaves no events at all, not even those of good lines before it, such as the
        // "activate" of the first case.
        EXPECT_TRUE(script.events().empty());
    }
}

// A script fed in pieces, cut anywhere (inside a "\r\n" too), gives the
// events and lines that the whole text gives.
TEST(SessionScript, FedInPiecesAsWhole)
{
    const std::string text = "# c\r\nsize 4 5\r\n\nfocal  0x20\nclick -7\r\n   tangent off\nseparator \xC3\xB7\npaint";
    const SessionScript whole = SessionScript::parse(text);
    ASSERT_FALSE(whole.error());
    ASSERT_EQ(whole.events().size(), 6u);
    const auto same = [](const ScriptEvent& a, const ScriptEvent& b) {
        return a.kind == b.kind && a.first == b.first && a.second == b.second && a.text == b.text && a.line == b.line;
    };
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        // The text goes in as three pieces, [0, cut), [cut, second) and [second, end). Pieces may
        // be empty, as the first is at cut 0, and an empty feed must change nothing.
        for (std::size_t second = cut; second <= text.size(); second += 3) {
            SessionScript fed;
            ASSERT_TRUE(fed.feed(std::string_view(text).substr(0, cut)));
            ASSERT_TRUE(fed.feed(std::string_view(text).substr(cut, second - cut)));
            ASSERT_TRUE(fed.feed(std::string_view(text).substr(second)));
            // The text ends in "paint" without a line end, so only finish can tell the parser that
            // this last line is complete.
            fed.finish();
            ASSERT_FALSE(fed.error()) << cut << ' ' << second;
            ASSERT_EQ(fed.events().size(), whole.events().size()) << cut << ' ' << second;
            for (std::size_t i = 0; i < fed.events().size(); ++i)
                EXPECT_TRUE(same(fed.events()[i], whole.events()[i])) << cut << ' ' << second << " event " << i;
        }
    }
}

// A line holds up to 4096 bytes before its "\n" or "\r\n". One longer fails
// at its number as soon as its 4098th byte comes, before its end.
TEST(SessionScript, LineLengthIsCapped)
{
    // "focal " takes 6 bytes, which makes this line exactly 4096 bytes long; each "7" added below
    // takes it one byte over.
    const std::string longest = "focal " + std::string(SessionScript::maxLineBytes - 6, '7');
    const std::string tooLong = "a line longer than 4096 bytes";
    const struct {
        std::string text;
        int line;  // 0: no error
    } cases[] = {
        {longest + "\nactivate\n", 0},
        {longest + "\r\nactivate\n", 0},
        {longest, 0},
        {"activate\n" + longest + "7\nactivate\n", 2},
        {"activate\n\n" + longest + "7", 3},
        {"activate\n" + longest + "7\r\n", 2},
        {std::string(SessionScript::maxLineBytes + 1, '#') + "\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text.size() << " bytes, line " << c.line);
        const SessionScript script = SessionScript::parse(c.text);
        if (c.line == 0) {
            EXPECT_FALSE(script.error());
            // The last event shows that the long line was accepted and that reading went on after
            // it: "activate" where that follows, otherwise the "focal" itself.
            EXPECT_EQ(script.events().back().kind, c.text.ends_with("activate\n") ? Kind::Activate : Kind::Focal);
            continue;
        }
        ASSERT_TRUE(script.error());
        EXPECT_EQ(script.error()->line, c.line);
        EXPECT_EQ(script.error()->what, tooLong);
        EXPECT_TRUE(script.events().empty());
    }
    // No line end ever comes here and finish is not called, so the error has to come out of feed
    // itself. That keeps an endless line from being stored without limit.
    SessionScript endless;
    ASSERT_TRUE(endless.feed("activate\n"));
    const std::string zeros(SessionScript::maxLineBytes + 1, '\0');
    ASSERT_TRUE(endless.feed(zeros)) << "4097 bytes may yet end in \"\\r\\n\"";
    EXPECT_FALSE(endless.feed(std::string(1, '\0')));
    ASSERT_TRUE(endless.error());
    EXPECT_EQ(endless.error()->line, 2);
    EXPECT_EQ(endless.error()->what, tooLong);
}

// An unknown event is echoed so that a terminal shows it and obeys none of
// it: control characters, backslashes and bytes that are not UTF-8 escaped,
// whole characters kept, cut after 80 characters.
TEST(SessionScript, UnknownEventIsEchoedHarmlessly)
{
    // \xC2\x9B is valid UTF-8 but encodes a control character, so it is escaped, while the
    // no-break space \xC2\xA0 is kept. \xED\xA0\x80 encodes a surrogate, which UTF-8 does not
    // allow. A backslash is doubled so that a typed "\x1b" cannot be taken for an escaped byte.
    // The limit of 80 counts characters read, not characters shown: 79 letters and one escape byte
    // fit, though they print as 83, and the ellipsis stands for the rest.
    const struct {
        std::string word;
        std::string echo;
    } cases[] = {
        {"\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\\x07\\x1b[2J"},
        {std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"\xC2\x9B"
         "31m\xC2\xA0",
         "\\xc2\\x9b31m\xC2\xA0"},
        {"\xFF\xC3\xA9\xC3\xE2\x82\xAC\xED\xA0\x80", "\\xff\xC3\xA9\\xc3\xE2\x82\xAC\\xed\\xa0\\x80"},
        {"C:\\x1b", "C:\\\\x1b"},
        {std::string(80, 'z'), std::string(80, 'z')},
        {std::string(81, 'z'), std::string(80, 'z') + "\xE2\x80\xA6"},
        {std::string(79, 'z') + "\x1b\x1b", std::string(79, 'z') + "\\x1b\xE2\x80\xA6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.echo);
        // The " 1" after the word must not appear in the echo, which covers the event's name only.
        const SessionScript script = SessionScript::parse("activate\n" + c.word + " 1\n");
        ASSERT_TRUE(script.error());
        EXPECT_EQ(script.error()->line, 2);
        EXPECT_EQ(script.error()->what, "unknown event \"" + c.echo + "\"");
    }
}

// Builds an event for the formatting tests. Its line number is left unset, since format has no
// place for it and readsBack does not compare it.
ScriptEvent event(Kind kind, std::int32_t first = 0, std::int32_t second = 0, std::string text = {})
{
    ScriptEvent e;
    e.kind = kind;
    e.first = first;
    e.second = second;
    e.text = std::move(text);
    return e;
}

// The event that the formatted line parses back to, or the parse error.
::testing::AssertionResult readsBack(const ScriptEvent& e)
{
    const std::optional<std::string> line = SessionScript::format(e);
    if (!line)
        return ::testing::AssertionFailure() << "not formatted";
    const SessionScript script = SessionScript::parse(*line);
    if (script.error())
        return ::testing::AssertionFailure() << '"' << *line << "\": " << script.error()->what;
    // A text that broke the line in two would show up here as a wrong number of events.
    if (script.events().size() != 1)
        return ::testing::AssertionFailure() << '"' << *line << "\" reads as " << script.events().size() << " events";
    const ScriptEvent& back = script.events()[0];
    if (back.kind != e.kind || back.first != e.first || back.second != e.second || back.text != e.text)
        return ::testing::AssertionFailure() << '"' << *line << "\" reads as another event";
    return ::testing::AssertionSuccess();
}

TEST(SessionScript, FormatsEachEventAsTheLineThatReadsBackAsIt)
{
    // A focal text is written as it stands after "focal " and one blank, so leading blanks, a "#",
    // zero bytes and a "\r" in the middle must all survive. The numbers are the ends of their
    // ranges: 0 and maxSide for sides, 0 and 1 for switches, the whole 32-bit range for rows.
    const ScriptEvent cases[] = {
        event(Kind::Size, 601, 409),
        event(Kind::Size, 0, 0),
        event(Kind::Size, SessionScript::maxSide, SessionScript::maxSide),
        event(Kind::Focal, 0, 0, "100"),
        event(Kind::Focal, 0, 0, ""),
        event(Kind::Focal, 0, 0, "   -$1F "),
        event(Kind::Focal, 0, 0, "\t# not a comment"),
        event(Kind::Focal, 0, 0, std::string("1\0\r2\x7F\xFF", 7)),
        event(Kind::Focal, 0, 0, "focal 12"),
        event(Kind::Tangent, 0),
        event(Kind::Tangent, 1),
        event(Kind::Calculations, 0),
        event(Kind::Calculations, 1),
        event(Kind::Lines, 0),
        event(Kind::Lines, 1),
        event(Kind::Separator, 0, 0, ","),
        event(Kind::Separator, 0, 0, "#"),
        event(Kind::Separator, 0, 0, "\xC3\xB7"),
        event(Kind::Separator, 0, 0, "\xF0\x9F\x98\x80"),
        event(Kind::Activate),
        event(Kind::Click, INT32_MIN),
        event(Kind::Click, INT32_MAX),
        event(Kind::Click, 0),
        event(Kind::New),
        event(Kind::Paint),
    };
    for (const ScriptEvent& e : cases)
        EXPECT_TRUE(readsBack(e)) << "kind " << int(e.kind) << ", text \"" << e.text << '"';
}

TEST(SessionScript, RefusesAnEventThatNoLineHolds)
{
    // The cap holds for format as well: 6 + 4090 bytes fit, and one more is refused, since the
    // parser would reject that line.
    EXPECT_TRUE(readsBack(event(Kind::Focal, 0, 0, std::string(SessionScript::maxLineBytes - 6, '7'))));
    EXPECT_FALSE(SessionScript::format(event(Kind::Focal, 0, 0, std::string(SessionScript::maxLineBytes - 5, '7'))));
    // "12\r" is refused although a "\r" inside the text is fine: at the end it would be read as
    // part of a "\r\n" and lost. No row is listed, because every 32-bit value is a valid click.
    const ScriptEvent cases[] = {
        event(Kind::Size, -1, 10),
        event(Kind::Size, 10, SessionScript::maxSide + 1),
        event(Kind::Tangent, 2),
        event(Kind::Calculations, -1),
        event(Kind::Lines, -1),
        event(Kind::Focal, 0, 0, "1\n2"),
        event(Kind::Focal, 0, 0, "12\r"),
        event(Kind::Separator, 0, 0, ""),
        event(Kind::Separator, 0, 0, " "),
        event(Kind::Separator, 0, 0, "\t"),
        event(Kind::Separator, 0, 0, "\r"),
        event(Kind::Separator, 0, 0, "\n"),
        event(Kind::Separator, 0, 0, ",."),
        event(Kind::Separator, 0, 0, "\xC3"),
    };
    for (const ScriptEvent& e : cases)
        EXPECT_FALSE(SessionScript::format(e)) << "kind " << int(e.kind) << ", text \"" << e.text << '"';
}

// Random bytes as focal texts and separators, and random numbers: every
// event is either formatted as a line that reads back as it or refused.
TEST(SessionScript, RandomEventsReadBackOrAreRefused)
{
    // The fixed seed makes each run draw the same events, so a failure can be repeated.
    std::mt19937 random(20240611);
    const auto bytes = [&random](std::size_t count) {
        std::string text;
        // A quarter of the draws take one of the five characters that matter to the parser, which
        // plain random bytes would hit too seldom.
        for (std::size_t i = 0; i < count; ++i)
            text += char(random() % 4 == 0 ? " \t\r\n#"[random() % 5] : random() % 256);
        return text;
    };
    int formatted = 0;
    int refused = 0;
    for (int i = 0; i < 20000; ++i) {
        // The cast draws values 0 to 9, so every kind is reached only while the enumerators fill
        // just that range; a new kind needs a larger divisor.
        const auto kind = Kind(random() % 10);
        // One draw in three gives 0, 1 or 2, so switches get both valid values and the first one
        // beyond them. A full 32-bit draw is almost always out of range for a side or a switch.
        const auto number = [&random] { return std::int32_t(random() % 3 == 0 ? random() % 3 : random()); };
        ScriptEvent e = event(kind);
        if (kind == Kind::Size || kind == Kind::Click || kind == Kind::Tangent || kind == Kind::Calculations
            || kind == Kind::Lines)
            e.first = number();
        if (kind == Kind::Size)
            e.second = number();
        if (kind == Kind::Focal)
            e.text = bytes(random() % 12);
        // One to four bytes are the lengths that a UTF-8 character can have.
        if (kind == Kind::Separator)
            e.text = bytes(1 + random() % 4);
        if (SessionScript::format(e)) {
            ++formatted;
            EXPECT_TRUE(readsBack(e)) << "kind " << int(e.kind) << ", text \"" << e.text << '"';
        } else {
            ++refused;
        }
    }
    // These bounds keep the loop from passing idly, since a refusal is only counted. Activate,
    // New, Paint and Click can always be formatted, about 8000 of the 20000 draws, so exceeding
    // 10000 takes lines from the other kinds too.
    EXPECT_GT(formatted, 10000);
    EXPECT_GT(refused, 1000);
}

}  // namespace
