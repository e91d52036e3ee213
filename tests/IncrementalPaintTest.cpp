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

using namespace mirror;
using Kind = ScriptEvent::Kind;

namespace {

struct Drawing {
    explicit Drawing(bool fullPasses) : fullPasses(fullPasses) { }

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
    TextLog log;
    MirrorSession session{canvas, log};
    std::vector<std::string> reports;
};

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
        const ScriptEvent activate = [] {
            ScriptEvent e;
            e.kind = Kind::Activate;
            return e;
        }();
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
            ASSERT_EQ(incremental.canvas.penColor(), full.canvas.penColor()) << "step " << step;
            ASSERT_EQ(incremental.canvas.brushColor(), full.canvas.brushColor()) << "step " << step;
            ASSERT_EQ(incremental.canvas.penPos(), full.canvas.penPos()) << "step " << step;
        }
        EXPECT_EQ(incremental.reports, full.reports);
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
