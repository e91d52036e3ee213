#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "MirrorSession.h"
#include "RasterCanvas.h"
#include "ScriptedSession.h"
#include "SessionScript.h"
#include "TextLog.h"
#include "support/ForwardingCanvas.h"

using namespace mirror;
using mirror::testsupport::CanvasCall;
using mirror::testsupport::ForwardingCanvas;
using Kind = ScriptEvent::Kind;

namespace {

struct Drawing {
    explicit Drawing(bool fullPasses) : fullPasses(fullPasses) { calls.recording = false; }

    void apply(const ScriptEvent& event)
    {
        if (event.kind == Kind::Size) {
            canvas.resize(event.first, event.second);
            session.drawingLost();
            return;
        }
        if (event.kind == Kind::Paint && fullPasses)
            session.drawingLost();
        if (auto failure = applyScriptEvent(session, event))
            reports.emplace_back(failure->text());
    }

    bool fullPasses;
    RasterCanvas canvas{601, 409};
    // Every drawing call reaches the raster; a test that reads the calls
    // switches recording on.
    ForwardingCanvas calls{canvas};
    TextLog log;
    MirrorSession session{calls, log};
    std::vector<std::string> reports;
};

// The pixels, the canvas state, the log and the model that clicks read.
testing::AssertionResult sameDrawing(const Drawing& a, const Drawing& b)
{
    if (a.canvas.width() != b.canvas.width() || a.canvas.height() != b.canvas.height())
        return testing::AssertionFailure() << "sizes differ";
    const std::size_t pixels = std::size_t(a.canvas.width()) * std::size_t(a.canvas.height());
    const auto [ours, theirs] = std::mismatch(a.canvas.pixels(), a.canvas.pixels() + pixels, b.canvas.pixels());
    if (ours != a.canvas.pixels() + pixels)
        return testing::AssertionFailure() << "pixel " << (ours - a.canvas.pixels()) << " differs";
    if (a.calls.penColor() != b.calls.penColor() || a.calls.brushColor() != b.calls.brushColor()
        || !(a.calls.penPos() == b.calls.penPos()))
        return testing::AssertionFailure() << "pen, brush or position differ";
    if (a.log.text() != b.log.text())
        return testing::AssertionFailure() << "logs differ:\n" << a.log.text() << "\n---\n" << b.log.text();
    const ParabolaModel& m = a.session.scene().model();
    const ParabolaModel& n = b.session.scene().model();
    if (m.h != n.h || m.k != n.k || m.focus != n.focus || m.a != n.a || m.b != n.b || m.c != n.c)
        return testing::AssertionFailure() << "models differ";
    if (a.reports != b.reports)
        return testing::AssertionFailure() << "reports differ";
    return testing::AssertionSuccess();
}

ScriptEvent activation()
{
    ScriptEvent e;
    e.kind = Kind::Activate;
    return e;
}

ScriptEvent randomEvent(std::mt19937& random)
{
    ScriptEvent e;
    const unsigned roll = random() % 100;
    if (roll < 60) {
        e.kind = Kind::Click;
        // Mostly inside the drawing, now and then on the axis row of the
        // power-of-two focal lengths, whose slope there is exactly 0.
        e.first = roll < 5 ? 204 : std::int32_t(random() % 700) - 150;
    } else if (roll < 80) {
        e.kind = Kind::Paint;
    } else if (roll < 84) {
        e.kind = Kind::Tangent;
        e.first = std::int32_t(random() % 2);
    } else if (roll < 87) {
        e.kind = Kind::Calculations;
        e.first = std::int32_t(random() % 2);
    } else if (roll < 90) {
        e.kind = Kind::Lines;
        e.first = std::int32_t(random() % 2);
    } else if (roll < 92) {
        e.kind = Kind::New;
    } else if (roll < 98) {
        static const char* const focal[] = {"100", "100", "64", "0", "37", "-50", "2"};
        e.kind = Kind::Focal;
        e.text = focal[random() % 7];
    } else {
        e.kind = Kind::Size;
        e.first = roll == 98 ? 601 : std::int32_t(random() % 300);
        e.second = roll == 98 ? 409 : std::int32_t(random() % 300);
    }
    return e;
}

// A paint that follows only new clicks draws just their rays onto the kept
// picture and appends just their lines; after every paint the drawing, the
// log and the canvas state must be exactly those of a full pass.
TEST(IncrementalPaint, EqualsAFullPassAfterEveryPaint)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        Drawing incremental(false);
        Drawing full(true);
        const ScriptEvent activate = activation();
        incremental.apply(activate);
        full.apply(activate);
        for (int step = 0; step < 1500; ++step) {
            const ScriptEvent event = randomEvent(random);
            incremental.apply(event);
            full.apply(event);
            if (event.kind != Kind::Paint)
                continue;
            ASSERT_EQ(incremental.log.text(), full.log.text()) << "step " << step;
            ASSERT_EQ(incremental.canvas.width(), full.canvas.width());
            ASSERT_EQ(incremental.canvas.height(), full.canvas.height());
            const std::size_t pixels = std::size_t(full.canvas.width()) * std::size_t(full.canvas.height());
            ASSERT_TRUE(std::equal(full.canvas.pixels(), full.canvas.pixels() + pixels, incremental.canvas.pixels()))
                << "step " << step;
            ASSERT_EQ(incremental.calls.penColor(), full.calls.penColor()) << "step " << step;
            ASSERT_EQ(incremental.calls.brushColor(), full.calls.brushColor()) << "step " << step;
            ASSERT_EQ(incremental.calls.penPos(), full.calls.penPos()) << "step " << step;
        }
        EXPECT_EQ(incremental.reports, full.reports);
    }
}

// Mostly what changes the log and not the picture: "Show calculations"
// (mostly turned the other way), the separator; and what ends a kept picture
// or log: "New Parabola", sizes, focal lengths (0 fails every pass), options.
struct LogEvents {
    ScriptEvent next()
    {
        ScriptEvent e;
        const unsigned roll = random() % 100;
        if (roll < 32) {
            e.kind = Kind::Click;
            e.first = roll < 1 ? 204 : std::int32_t(random() % 600) - 100;
        } else if (roll < 56) {
            e.kind = Kind::Paint;
        } else if (roll < 78) {
            verbose = random() % 5 == 0 ? verbose : !verbose;
            e.kind = Kind::Calculations;
            e.first = verbose ? 1 : 0;
        } else if (roll < 82) {
            static const char* const symbols[] = {",", ".", "\u066B", ","};
            e.kind = Kind::Separator;
            e.text = symbols[random() % 4];
        } else if (roll < 86) {
            e.kind = Kind::New;
        } else if (roll < 89) {
            e.kind = Kind::Size;
            const bool back = random() % 3 != 0;
            e.first = back ? 601 : std::int32_t(random() % 300);
            e.second = back ? 409 : std::int32_t(random() % 300);
        } else if (roll < 96) {
            static const char* const focal[] = {"0", "100", "64", "100", "37", "100"};
            e.kind = Kind::Focal;
            e.text = focal[random() % 6];
        } else if (roll < 98) {
            e.kind = Kind::Tangent;
            e.first = std::int32_t(random() % 2);
        } else {
            e.kind = Kind::Lines;
            e.first = std::int32_t(random() % 2);
        }
        return e;
    }

    std::mt19937 random;
    bool verbose = true;
};

// The same with the log's changes mixed in heavily. The window's log view
// holds the text it was last shown and appends only the rest while the
// generation stays: the text may then only have grown.
TEST(IncrementalPaint, EqualsAFullPassWhenOnlyTheLogChanges)
{
    // About 4,200 paints.
    for (const unsigned seed : {11u, 12u, 13u, 14u, 15u, 16u}) {
        SCOPED_TRACE(seed);
        LogEvents events{std::mt19937(seed)};
        Drawing incremental(false);
        Drawing full(true);
        incremental.apply(activation());
        full.apply(activation());
        std::string shown(incremental.log.text());
        std::uint64_t shownGeneration = incremental.log.generation();
        for (int step = 0; step < 4000; ++step) {
            const ScriptEvent event = events.next();
            incremental.apply(event);
            full.apply(event);
            const std::string_view text = incremental.log.text();
            if (incremental.log.generation() == shownGeneration) {
                ASSERT_EQ(text.compare(0, shown.size(), shown), 0) << "step " << step << ": the log shrank";
            }
            shown = text;
            shownGeneration = incremental.log.generation();
            if (event.kind != Kind::Paint)
                continue;
            ASSERT_TRUE(sameDrawing(incremental, full)) << "step " << step;
        }
    }
}

// The kept picture of a pass that a failure ended is never reused: the
// failed pass left the pen blue, and the next pass draws the mirror with it.
TEST(IncrementalPaint, AfterAFailureTheNextPassIsFull)
{
    const SessionScript script =
        SessionScript::parse("focal 64\nactivate\nclick 10\npaint\nclick 204\npaint\ntangent off\nclick 30\npaint\n");
    Drawing incremental(false);
    Drawing full(true);
    for (const ScriptEvent& event : script.events()) {
        incremental.apply(event);
        full.apply(event);
    }
    ASSERT_EQ(incremental.reports, std::vector<std::string>{"Floating point division by zero."});
    EXPECT_EQ(incremental.log.text(), full.log.text());
    const auto& m = incremental.session.scene().model();
    EXPECT_EQ(full.canvas.pixel(m.h, m.k - 1), clBlue);
    EXPECT_EQ(incremental.canvas.pixel(m.h, m.k - 1), clBlue);
}

}  // namespace

namespace {

// A paint after "Show calculations" changed draws only the rays clicked since
// the last paint, the same calls a full pass ends with, and writes the log of
// the full pass; the text set aside when it went off comes back as it was.
TEST(IncrementalPaint, ShowCalculationsKeepsThePicture)
{
    const struct {
        const char* name;
        const char* script;  // the last paint is the one examined
        bool sameText;  // the log's storage is the one of the first verbose paint
    } cases[] = {
        {"off", "activate\nclick 30\nclick 300\npaint\ncalculations off\npaint\n", false},
        {"off with new rays", "activate\nclick 30\npaint\ncalculations off\nclick 300\nclick 100\npaint\n", false},
        {"on again", "activate\nclick 30\nclick 300\npaint\ncalculations off\npaint\ncalculations on\npaint\n", true},
        {"on again, rays drawn while off and new ones",
         "activate\nclick 30\npaint\ncalculations off\npaint\nclick 300\npaint\ncalculations on\nclick 100\npaint\n",
         false},
        {"on, never on before",
         "calculations off\nactivate\nclick 30\nclick 300\npaint\ncalculations on\nclick 100\npaint\n", false},
        {"on after a new separator",
         "activate\nclick 30\npaint\ncalculations off\npaint\nseparator ,\npaint\ncalculations on\npaint\n", false},
        {"on after New Parabola",
         "activate\nclick 30\npaint\ncalculations off\npaint\nnew\nclick 300\npaint\ncalculations on\npaint\n", false},
        {"on after another focal length and back",
         "activate\nclick 30\npaint\ncalculations off\npaint\nfocal 50\npaint\nfocal 100\npaint\n"
         "calculations on\npaint\n",
         true},
        {"on after the tangent lines went off",
         "activate\nclick 30\npaint\ncalculations off\npaint\ntangent off\npaint\ncalculations on\npaint\n", false},
        {"on after the reflected rays went off",
         "activate\nclick 30\npaint\ncalculations off\npaint\nlines incoming\npaint\ncalculations on\npaint\n", false},
        {"off, a new ray fails", "focal 64\nactivate\nclick 10\npaint\ncalculations off\nclick 204\nclick 20\npaint\n",
         false},
        {"on, a new ray fails",
         "focal 64\nactivate\nclick 10\npaint\ncalculations off\npaint\ncalculations on\nclick 204\npaint\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SessionScript script = SessionScript::parse(c.script);
        ASSERT_FALSE(script.error());
        const std::vector<ScriptEvent>& events = script.events();
        Drawing incremental(false);
        Drawing full(true);
        std::vector<CanvasCall> lastKept;
        const char* firstVerboseText = nullptr;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const bool last = i + 1 == events.size();
            incremental.calls.clear();
            incremental.calls.recording = last;
            full.calls.clear();
            full.calls.recording = events[i].kind == Kind::Paint;
            incremental.apply(events[i]);
            full.apply(events[i]);
            if (events[i].kind != Kind::Paint)
                continue;
            if (!firstVerboseText && incremental.session.options().verbose)
                firstVerboseText = incremental.log.text().data();
            if (last)
                break;
            lastKept = full.calls.calls;
        }
        ASSERT_TRUE(sameDrawing(incremental, full));
        const std::vector<CanvasCall>& drawn = full.calls.calls;
        ASSERT_LE(lastKept.size(), drawn.size());
        EXPECT_EQ(incremental.calls.counts[CanvasCall::Rectangle], 0u) << "the background was drawn again";
        std::vector<std::string> expected;
        for (auto it = drawn.begin() + std::ptrdiff_t(lastKept.size()); it != drawn.end(); ++it)
            expected.push_back(it->text());
        EXPECT_EQ(incremental.calls.texts(), expected);
        if (c.sameText) {
            EXPECT_EQ(incremental.log.text().data(), firstVerboseText) << "the text was written again";
        }
    }
}

}  // namespace

namespace {

// A log that keeps its lines one by one, without a text to set aside.
struct LineLog final : Log {
    void clear() override { lines.clear(); }
    void append(std::string_view line) override { lines.emplace_back(line); }
    void reserve(std::size_t) override { }
    std::vector<std::string> lines;
};

// Without a TextLog, turning "Show calculations" on writes the log again
// with a pass that draws nothing.
TEST(IncrementalPaint, ShowCalculationsWithAPlainLog)
{
    const SessionScript script = SessionScript::parse("activate\nclick 30\npaint\ncalculations off\nclick 300\npaint\n"
                                                      "calculations on\nclick 100\npaint\n");
    RasterCanvas raster{601, 409};
    ForwardingCanvas canvas{raster};
    LineLog log;
    MirrorSession session{canvas, log};
    Drawing full(true);
    for (const ScriptEvent& event : script.events()) {
        canvas.clear();
        full.apply(event);
        EXPECT_FALSE(applyScriptEvent(session, event));
        if (event.kind != Kind::Paint)
            continue;
        std::string text;
        for (std::size_t i = 0; i < log.lines.size(); ++i)
            text += (i == 0 ? "" : "\n") + log.lines[i];
        EXPECT_EQ(text, full.log.text());
        const std::size_t pixels = 601 * 409;
        EXPECT_TRUE(std::equal(raster.pixels(), raster.pixels() + pixels, full.canvas.pixels()));
    }
    EXPECT_EQ(canvas.counts[CanvasCall::Rectangle], 0u) << "the last paint drew the background again";
}

}  // namespace
