#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "MirrorSession.h"
#include "RasterCanvas.h"
#include "TextLog.h"

using namespace mirror;

namespace {

const std::string outOfMemory(Failure::outOfMemoryText);

// Throws `fault` at every counted call from call number `failAt` on (0 is
// the next one) while armed; the call that throws does nothing.
class Fault {
public:
    void arm(
        std::int64_t failAt, std::function<void()> raise = [] { throw std::bad_alloc(); })
    {
        remaining = failAt;
        fault = std::move(raise);
    }
    void disarm() { remaining = -1; }

    void call()
    {
        ++calls;
        if (remaining < 0)
            return;
        if (remaining == 0)
            fault();
        else
            --remaining;
    }

    std::int64_t calls = 0;

private:
    std::int64_t remaining = -1;
    std::function<void()> fault;
};

// A TextLog whose appends and reserves can fail; emptying it needs no
// memory and never does.
class FaultyLog final : public Log {
public:
    void clear() override { text.clear(); }
    void append(std::string_view line) override
    {
        fault.call();
        text.append(line);
    }
    void reserve(std::size_t bytes) override
    {
        fault.call();
        text.reserve(bytes);
    }

    TextLog text;
    Fault fault;
};

// A RasterCanvas whose drawing calls, moves included, can fail.
class FaultyCanvas final : public Canvas {
public:
    std::int32_t width() const override { return raster.width(); }
    std::int32_t height() const override { return raster.height(); }
    void rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override
    {
        fault.call();
        raster.setState(state());
        raster.rectangle(l, t, r, b);
    }
    void ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override
    {
        fault.call();
        raster.setState(state());
        raster.ellipse(l, t, r, b);
    }

    RasterCanvas raster{601, 409};
    Fault fault;

protected:
    void movedTo(Point) override { fault.call(); }
    void line(Point, Point to) override
    {
        fault.call();
        raster.setState(state());
        raster.lineTo(to.x, to.y);
    }
};

struct Window {
    FaultyCanvas canvas;
    FaultyLog log;
    int repaints = 0;
    MirrorSession session{canvas, log, [this] { ++repaints; }};
};

// The rays, then a paint, then what makes the next paint draw something:
// another ray (drawn alone onto the kept picture) or an option (a full
// pass).
enum class NextPass { newRay, option };

void prepare(MirrorSession& session, NextPass next)
{
    ASSERT_FALSE(session.activate());
    for (const std::int32_t y : {30, 150, 330})
        ASSERT_FALSE(session.click(y));
    ASSERT_FALSE(session.paint());
    if (next == NextPass::newRay)
        ASSERT_FALSE(session.click(250));
    else
        session.setShowLines(0);
}

// What a full pass from the given pen draws and logs after the same events
// and a last ray on row 380.
void expectFullPass(const Window& w, NextPass next, Color startPen)
{
    Window reference;
    prepare(reference.session, next);
    ASSERT_FALSE(reference.session.click(380));
    reference.session.drawingLost();
    reference.canvas.setPenColor(startPen);
    ASSERT_FALSE(reference.session.paint());
    EXPECT_EQ(w.log.text.text(), reference.log.text.text());
    const RasterCanvas& have = w.canvas.raster;
    const RasterCanvas& want = reference.canvas.raster;
    const std::size_t pixels = std::size_t(want.width()) * std::size_t(want.height());
    EXPECT_TRUE(std::equal(want.pixels(), want.pixels() + pixels, have.pixels()));
    EXPECT_EQ(w.canvas.penColor(), reference.canvas.penColor());
}

// A paint that finds no memory at any call to the log or the canvas is
// reported with the out-of-memory text, once until the user acts, and
// leaves no kept picture behind: once the memory is back, the paint after
// another click is a full pass, from the pen the failed pass left, as a
// full pass after the same events draws it.
TEST(OutOfMemory, PaintReportedOnceThenAFullPass)
{
    for (const NextPass next : {NextPass::newRay, NextPass::option}) {
        for (const bool inLog : {true, false}) {
            std::int64_t calls = 0;
            {
                Window count;
                prepare(count.session, next);
                Fault& fault = inLog ? count.log.fault : count.canvas.fault;
                const std::int64_t before = fault.calls;
                ASSERT_FALSE(count.session.paint());
                calls = fault.calls - before;
            }
            ASSERT_GT(calls, 0);
            for (std::int64_t n = 0; n < calls; ++n) {
                SCOPED_TRACE(testing::Message()
                             << (next == NextPass::newRay ? "after a click" : "after an option") << ", call " << n
                             << " of " << calls << " to the " << (inLog ? "log" : "canvas") << " fails");
                Window w;
                prepare(w.session, next);
                Fault& fault = inLog ? w.log.fault : w.canvas.fault;
                fault.arm(n);
                const std::optional<Failure> failure = w.session.paint();
                ASSERT_TRUE(failure);
                EXPECT_EQ(failure->kind(), Failure::Kind::outOfMemory);
                EXPECT_EQ(failure->text(), outOfMemory);
                EXPECT_FALSE(w.session.paint()) << "reported again before the user acted";
                w.session.userActed();
                EXPECT_TRUE(w.session.paint()) << "not reported again after the user acted";
                fault.disarm();
                ASSERT_FALSE(w.session.click(380));
                const Color startPen = w.canvas.penColor();
                ASSERT_FALSE(w.session.paint());
                expectFullPass(w, next, startPen);
                if (HasFailure())
                    return;
            }
        }
    }
}

// "Show calculations" ticked again over rays clicked without it writes the
// log with a pass that draws nothing. When the log finds no memory at any
// of its calls, the picture stays as it was, untouched, and so it stays at
// the next paint, which tries the log again; once the memory is back, that
// paint gives the log and picture of a full pass.
TEST(OutOfMemory, LogOnlyPaintKeepsThePicture)
{
    const auto prepareRays = [](MirrorSession& session) {
        session.setVerbose(false);
        ASSERT_FALSE(session.activate());
        for (const std::int32_t y : {30, 150, 330, 250})
            ASSERT_FALSE(session.click(y));
        ASSERT_FALSE(session.paint());
        session.setVerbose(true);
    };
    Window reference;
    prepareRays(reference.session);
    const std::int64_t callsBefore = reference.log.fault.calls;
    ASSERT_FALSE(reference.session.paint());
    const std::int64_t calls = reference.log.fault.calls - callsBefore;
    ASSERT_GT(calls, 20);
    const std::size_t pixels = 601 * 409;
    for (std::int64_t n = 0; n < calls; n += 7) {
        SCOPED_TRACE(testing::Message() << "call " << n << " of " << calls << " to the log fails");
        Window w;
        prepareRays(w.session);
        const std::vector<std::uint32_t> picture(w.canvas.raster.pixels(), w.canvas.raster.pixels() + pixels);
        w.log.fault.arm(n);
        const std::optional<Failure> failure = w.session.paint();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), Failure::Kind::outOfMemory);
        const std::int64_t drawn = w.canvas.fault.calls;
        EXPECT_FALSE(w.session.paint()) << "reported again before the user acted";
        EXPECT_EQ(w.canvas.fault.calls, drawn) << "the paint after the failure drew";
        EXPECT_TRUE(std::equal(picture.begin(), picture.end(), w.canvas.raster.pixels()));
        w.log.fault.disarm();
        ASSERT_FALSE(w.session.paint());
        EXPECT_EQ(w.log.text.text(), reference.log.text.text());
        EXPECT_TRUE(
            std::equal(w.canvas.raster.pixels(), w.canvas.raster.pixels() + pixels, reference.canvas.raster.pixels()));
    }
}

// A click that finds no room in the log for its ray's lines stores no ray
// and asks for no paint; it is reported once until the user acts.
TEST(OutOfMemory, ClickStoresNoRay)
{
    Window w;
    ASSERT_FALSE(w.session.activate());
    ASSERT_FALSE(w.session.click(30));
    ASSERT_FALSE(w.session.paint());
    const std::string logBefore(w.log.text.text());
    w.log.fault.arm(0);
    const std::optional<Failure> failure = w.session.click(150);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text(), outOfMemory);
    EXPECT_EQ(w.session.scene().rays().count(), 1);
    EXPECT_EQ(w.repaints, 1);
    EXPECT_EQ(w.log.text.text(), logBefore);
    EXPECT_FALSE(w.session.click(150)) << "reported again before the user acted";
    w.session.userActed();
    EXPECT_TRUE(w.session.click(150));
    EXPECT_EQ(w.session.scene().rays().count(), 1);

    w.log.fault.disarm();
    ASSERT_FALSE(w.session.click(330));
    ASSERT_FALSE(w.session.paint());
    Window reference;
    ASSERT_FALSE(reference.session.activate());
    ASSERT_FALSE(reference.session.click(30));
    ASSERT_FALSE(reference.session.click(330));
    ASSERT_FALSE(reference.session.paint());
    EXPECT_EQ(w.log.text.text(), reference.log.text.text());
}

// The log asks before it takes new storage, and only then; a refusal fails
// the append and leaves the log as it was.
TEST(OutOfMemory, LogGrowsOnlyWhenItsCheckAllows)
{
    TextLog log;
    std::vector<std::size_t> asked;
    bool refuse = false;
    log.setGrowthCheck([&](std::size_t bytes) {
        asked.push_back(bytes);
        if (refuse)
            throw std::bad_alloc();
    });
    log.reserve(100);
    ASSERT_EQ(asked, std::vector<std::size_t>{100});
    log.append(std::string(60, 'a'));
    log.append(std::string(30, 'b'));
    EXPECT_EQ(asked.size(), 1u) << "asked while the reserved room lasted";
    refuse = true;
    const std::string before(log.text());
    EXPECT_THROW(log.append(std::string(40, 'c')), std::bad_alloc);
    EXPECT_EQ(log.text(), before);
    EXPECT_EQ(log.lineCount(), 2u);
    // The doubled storage, steps of half as much while they exceed the need,
    // then exactly the room the line needs (91 bytes and 41 more).
    ASSERT_EQ(log.capacity(), 100u);
    const std::vector<std::size_t> refused(asked.begin() + 1, asked.end());
    EXPECT_EQ(refused, (std::vector<std::size_t>{200, 150, 132}));
    refuse = false;
    log.append(std::string(40, 'c'));
    EXPECT_EQ(log.text(), before + '\n' + std::string(40, 'c'));
}

// Any other exception from the log is a programming error: the paint ends
// unreported (in a debug build, the program ends with the message), and the
// next paint is a full pass.
TEST(OutOfMemory, OtherExceptionIsNoReport)
{
    Window w;
    prepare(w.session, NextPass::newRay);
    w.log.fault.arm(3, [] { throw std::logic_error("log line out of order"); });
#ifdef NDEBUG
    testing::internal::CaptureStderr();
    const std::optional<Failure> failure = w.session.paint();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tovanel: internal error: log line out of order\n");
    EXPECT_FALSE(failure) << "reported as \"" << failure->text() << '"';
    w.log.fault.disarm();
    ASSERT_FALSE(w.session.click(380));
    const Color startPen = w.canvas.penColor();
    ASSERT_FALSE(w.session.paint());
    expectFullPass(w, NextPass::newRay, startPen);
#else
    EXPECT_DEATH(w.session.paint(), "tovanel: internal error: log line out of order");
#endif
}

}  // namespace
