/*
 * Checks a session as the window around it sees it: events go in, and a repaint request, a
 * returned failure, or changed log lines and pixels come out. Activation draws the first mirror;
 * clicks and option changes then ask for a repaint through the callback, and the drawing waits
 * until paint is called. Calls that can fail return an optional that is empty on success, so
 * ASSERT_FALSE marks a call that went well. One test replays whole scripts against reference
 * files, and the others pin down single rules with small tables of cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "MirrorSession.h"
#include "RasterCanvas.h"
#include "ScriptedSession.h"
#include "SessionScript.h"
#include "TextLog.h"
#include "support/ForwardingCanvas.h"
#include "support/SessionScripts.h"

using namespace mirror;

namespace {

// Binary mode keeps the line ends as they are stored, so the comparisons are exact to the byte. A
// file that cannot be opened reads as an empty string, just like an empty file.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every script in tests/data/sessions against the log and the reports that
// tests/reference/session_replay.py computed for it with exact arithmetic.
TEST(MirrorSession, ScriptsGiveTheReferenceLogAndReports)
{
    const std::vector<std::filesystem::path> scripts = sessionScripts();
    ASSERT_FALSE(scripts.empty()) << "no session scripts in " << sessionsDir();
    for (const std::filesystem::path& path : scripts) {
        const std::string name = path.stem().string();
        SCOPED_TRACE(name);
        const SessionScript script = SessionScript::parse(readFile(path));
        // A script that does not parse ends the test at this point, with the line and the reason,
        // before anything is replayed.
        ASSERT_FALSE(script.error()) << script.error()->line << ": " << script.error()->what;

        RasterCanvas canvas(ScriptedSession::startWidth, ScriptedSession::startHeight);
        ScriptedSession run(canvas);
        run.run(script);
        std::string log(run.log().text());
        // The log's text has newlines between its lines but none after the last, while the
        // reference file ends its last line with one. An empty log stays empty, so that it is not
        // taken for one blank line.
        if (!log.empty())
            log += '\n';
        EXPECT_EQ(log, readFile(sessionsDir() / (name + ".log")));
        std::string reports;
        for (const Failure& failure : run.reports())
            reports += std::string(failure.text()) + '\n';
        EXPECT_EQ(reports, readFile(sessionsDir() / (name + ".reports")));
    }
}

// The session comes last because it is built from the canvas and the log, and its callback counts
// in repaints. The callback holds this object's address, so a Window must stay where it was
// created. It only counts: nothing is painted until a test calls paint.
struct Window {
    RasterCanvas canvas{601, 409};
    TextLog log;
    int repaints = 0;
    MirrorSession session{canvas, log, [this] { ++repaints; }};
};

// Input asks for a repaint and draws nothing itself; the focal length and
// the activation ask for none.
TEST(MirrorSession, WhichEventsAskForARepaint)
{
    Window w;
    w.session.setFocalLength(50);
    EXPECT_EQ(w.repaints, 0);
    ASSERT_FALSE(w.session.activate());
    EXPECT_EQ(w.repaints, 0);
    // The activation has already drawn and logged the mirror; this text and the pixel at the
    // vertex are what the click below must leave unchanged.
    const std::string afterActivation(w.log.text());
    const Color mirrorPixel = w.canvas.pixel(w.session.scene().model().h, w.session.scene().model().k);

    ASSERT_FALSE(w.session.click(100));
    EXPECT_EQ(w.repaints, 1);
    EXPECT_EQ(w.log.text(), afterActivation);
    // The incoming ray runs along row 100 from column 0, so this pixel would not be white if the
    // click had drawn it.
    EXPECT_EQ(w.canvas.pixel(10, 100), clWhite) << "a click draws nothing by itself";
    EXPECT_EQ(w.canvas.pixel(w.session.scene().model().h, w.session.scene().model().k), mirrorPixel);

    w.session.setTangent(false);
    w.session.setVerbose(false);
    w.session.setShowLines(0);
    // One click and three setters make four requests. Setting all options together below counts as
    // a single one.
    EXPECT_EQ(w.repaints, 4);
    w.session.setOptions(DrawOptions{});
    EXPECT_EQ(w.repaints, 5);
    ASSERT_FALSE(w.session.newParabola());
    EXPECT_EQ(w.repaints, 6);
    EXPECT_EQ(w.log.text(), "");
    ASSERT_FALSE(w.session.paint());
    EXPECT_EQ(w.repaints, 6);
}

TEST(MirrorSession, ActivationActsOnce)
{
    Window w;
    ASSERT_FALSE(w.session.activate());
    // The ray makes a second activation visible: if that one acted again, the count below would be
    // 0.
    ASSERT_FALSE(w.session.click(100));
    ASSERT_FALSE(w.session.activate());
    EXPECT_EQ(w.session.scene().rays().count(), 1) << "a second activation must not empty the rays";
    EXPECT_EQ(w.session.scene().rays().capacity(), 10u);
}

TEST(MirrorSession, DecimalSeparatorIsTheFirstCharacterOfTheSymbol)
{
    using namespace std::string_view_literals;
    // Cases with an embedded zero byte need the sv suffix: it keeps the full length of 2, while a
    // plain literal would end at the zero and become the empty symbol.
    const struct {
        std::string_view symbol;
        const char* separator;
    } cases[] = {
        {",", ","},
        {".", "."},
        {"", "."},
        {",.", ","},
        {"\u066B", "\u066B"},
        {"\u066Bx", "\u066B"},
        {"\xF0\x9F\x98\x80z", "\xF0\x9F\x98\x80"},
        // Unreadable: a cut-off or malformed sequence, a stray continuation
        // byte, a control character that would split the log's lines.
        {"\xC3", "."},
        {"\xC3,", "."},
        {"\x80", "."},
        {"\xC0\xAE", "."},
        {"\xED\xA0\x80", "."},
        {"\n", "."},
        {"\t,", "."},
        {"\0,"sv, "."},
        {"\x7F", "."},
        {"\u0085", "."},
        // A digit, a sign or a blank would make the log's numbers ambiguous:
        // with "5", 486.96 would read 486596.
        {"0", "."},
        {"5", "."},
        {"9,", "."},
        {"+", "."},
        {"-", "."},
        {"\u2212", "."},
        {" ,", "."},
        {"\u00A0", "."},
        {"\u2009", "."},
        {"\u202F", "."},
        {"\u2028", "."},
        {"\u3000", "."},
        // Their neighbours are separators like any other.
        {"/", "/"},
        {":", ":"},
        {"*", "*"},
        {"\u00A1", "\u00A1"},
        {"\u200B", "\u200B"},
        {"\u2213", "\u2213"},
    };
    for (const auto& c : cases) {
        Window w;
        // Set before the activation, because the activation already writes the mirror's lines,
        // whose fifth shows 486.96 with the separator in use.
        w.session.setDecimalSymbol(c.symbol);
        // The symbol is printed in escaped form, since several cases hold control characters or
        // bytes that are not valid text.
        EXPECT_EQ(w.session.decimalSeparator(), c.separator) << testing::PrintToString(std::string(c.symbol));
        ASSERT_FALSE(w.session.activate());
        EXPECT_EQ(w.log.line(4), std::string("     X = (-1/400)Y^2 + (204/200)Y + 486") + c.separator + "96");
    }
}

// A paint that fails is reported once; which input in the window makes it
// worth reporting again.
TEST(MirrorSession, PressesAreTheUserActingButNotAHeldKeysRepeats)
{
    using Input = MirrorSession::Input;
    const struct {
        const char* name;
        std::vector<Input> inputs;
        bool reportedAgain;
    } cases[] = {
        {"nothing", {}, false},
        {"a mouse press", {Input::MousePress}, true},
        {"a key press", {Input::KeyPress}, true},
        {"a held key's repeats", {Input::KeyRepeat, Input::KeyRepeat}, false},
        {"a key press and its repeats", {Input::KeyPress, Input::KeyRepeat}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        // A zero focal length makes both the activation and the paints fail. The first paint is
        // reported although the activation already was; the second is silent, and from that silent
        // state the inputs are tried.
        w.session.setFocalLength(0);
        ASSERT_TRUE(w.session.activate());
        ASSERT_TRUE(w.session.paint());
        ASSERT_FALSE(w.session.paint());
        for (const Input input : c.inputs)
            w.session.userInput(input);
        // The focal length is still 0, so this paint fails in every case; the result tells only
        // whether the failure is reported. Repeats after a key press do not take back what the
        // press allowed.
        EXPECT_EQ(w.session.paint().has_value(), c.reportedAgain);
    }
}

// The log room a click budgets for its ray: the lines of any ray, at the
// extremes of size, focal length and row, take at most rayLogBytes, and the
// paint after the clicks writes them without growing the log's storage.
TEST(MirrorSession, ARaysLinesFitTheClicksBudget)
{
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    const struct {
        std::int32_t width, height;
    } sizes[] = {{601, 409}, {2, 1}, {10000, 10000}, {1, 10000}};
    std::size_t longest = 0;
    for (const auto size : sizes) {
        // 536870911 is the largest focal length whose fourfold, 2147483644, fits a signed 32-bit
        // integer; the next value gives 2^31.
        for (const std::int32_t focal : {1, 37, 100, 536870911, 536870912, highest, -1, lowest}) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " focal " << focal);
            testsupport::ForwardingCanvas canvas(size.width, size.height);
            // A high drawing takes thousands of curve calls for each full pass, and this test
            // needs none of them, so they are not kept.
            canvas.recording = false;
            TextLog log;
            MirrorSession session(canvas, log);
            session.setFocalLength(focal);
            // Combinations whose mirror cannot be drawn have no rays to measure.
            if (session.activate() || session.paint())
                continue;
            const std::int32_t k = session.scene().model().k;
            for (const std::int32_t y : {lowest, -1, 0, 1, k - 1, k, k + 1, size.height - 1, highest}) {
                const std::size_t before = log.text().size();
                ASSERT_FALSE(session.click(y));
                // Read after the click, which reserves the ray's room, and before the paint, so
                // that any growth during the paint shows as a difference.
                const std::size_t room = log.capacity();
                // A ray that fails stays stored and would stop the following paints too, so the
                // remaining rows of this session are given up.
                if (session.paint())
                    break;
                EXPECT_EQ(log.capacity(), room) << "row " << y;
                // The earlier rays' lines are already in the log, so the difference in length is
                // the share of the newest ray.
                const std::size_t added = log.text().size() - before;
                EXPECT_LE(added, MirrorSession::rayLogBytes) << "row " << y;
                longest = std::max(longest, added);
            }
        }
    }
    // Keeps the bound from being far too generous, and also fails if no ray was measured at all,
    // since longest would then still be 0.
    EXPECT_GT(longest, MirrorSession::rayLogBytes / 2) << "no ray came near the bound";
}

}  // namespace
