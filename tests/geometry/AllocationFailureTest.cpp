// The core when memory runs out: every allocation of this program goes
// through the operator new below, which fails on request.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "MirrorSession.h"
#include "RasterCanvas.h"
#include "RayList.h"
#include "TextLog.h"

namespace {

// Allocations to let through before one fails; -1 lets all through. With
// failOnce the one failure is all; otherwise every later allocation fails
// too, as when memory is gone.
std::int64_t allocationsBeforeFailure = -1;
bool failOnce = false;
std::int64_t allocationCount = 0;

}  // namespace

// GCC takes the free() of a block from this operator new for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size)
{
    ++allocationCount;
    if (allocationsBeforeFailure == 0) {
        if (failOnce)
            allocationsBeforeFailure = -1;
        throw std::bad_alloc();
    }
    if (allocationsBeforeFailure > 0)
        --allocationsBeforeFailure;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t) noexcept { std::free(block); }

// Arrays too: a sanitizer's own operator new[] would not come here.
void* operator new[](std::size_t size) { return operator new(size); }

void operator delete[](void* block) noexcept { std::free(block); }

void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

using namespace mirror;

namespace {

// While it lives, allocation number `failAt` from now on (0 is the next one)
// fails, and with once unset every one after it.
class FailingAllocations {
public:
    FailingAllocations(std::int64_t failAt, bool once)
    {
        failOnce = once;
        allocationsBeforeFailure = failAt;
    }
    ~FailingAllocations() { allocationsBeforeFailure = -1; }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

// A full list of 20 rays: the next append grows it. With memory gone it
// throws and leaves the list as it was; when only the doubled storage
// cannot be had, 10 more points are.
TEST(AllocationFailure, RayListGrowsAllOrNothing)
{
    const auto fullList = [] {
        RayList rays;
        rays.reset();
        for (std::int32_t i = 0; i < 20; ++i)
            rays.append({i, 100 + i});
        return rays;
    };
    {
        RayList rays = fullList();
        ASSERT_EQ(rays.storage().capacity(), 20u);
        const std::vector<Point> before = rays.storage();
        {
            FailingAllocations gone(0, false);
            EXPECT_THROW(rays.append({7, 7}), std::bad_alloc);
        }
        EXPECT_EQ(rays.count(), 20);
        EXPECT_EQ(rays.capacity(), 20u);
        EXPECT_EQ(rays.storage(), before);
        rays.append({7, 7});
        EXPECT_EQ(rays.count(), 21);
        EXPECT_EQ(rays.storage().capacity(), 40u) << "the storage doubles while memory lasts";
    }
    {
        RayList rays = fullList();
        {
            FailingAllocations doubledStorage(0, true);
            rays.append({7, 7});
        }
        EXPECT_EQ(rays.count(), 21);
        EXPECT_EQ(rays.capacity(), 30u);
        EXPECT_EQ(rays.storage().capacity(), 30u);
        EXPECT_EQ(rays[20], (Point{7, 7}));
        EXPECT_EQ(rays[19], (Point{19, 119}));
    }
}

// A line that finds no memory is not appended, not even its line break;
// when only the doubled text cannot be had, the exact room is taken.
TEST(AllocationFailure, LogAppendsAllOrNothing)
{
    TextLog log;
    log.reserve(300);
    log.append("Parabola opening left (with Y increasing downward)");
    const std::string longLine(200, 'x');
    log.append(longLine);
    // Room for the line break, not for the next line.
    ASSERT_LE(log.text().size() + 1, log.capacity());
    ASSERT_GT(log.text().size() + 1 + longLine.size(), log.capacity());
    const std::string before(log.text());
    const std::size_t lines = log.lineCount();
    {
        FailingAllocations gone(0, false);
        EXPECT_THROW(log.append(longLine), std::bad_alloc);
        EXPECT_THROW(log.reserve(1 << 20), std::bad_alloc);
    }
    EXPECT_EQ(log.text(), before);
    EXPECT_EQ(log.lineCount(), lines);
    {
        FailingAllocations doubledText(0, true);
        log.append(longLine);
    }
    EXPECT_EQ(log.text(), before + '\n' + longLine);
    EXPECT_EQ(log.lineCount(), lines + 1);
}

struct Window {
    RasterCanvas canvas{601, 409};
    TextLog log;
    MirrorSession session{canvas, log};
};

// 40 rays painted without the calculations; then the calculations on, so
// that the next paint writes some 800 lines.
void prepare(MirrorSession& session)
{
    session.setVerbose(false);
    ASSERT_FALSE(session.activate());
    for (std::int32_t i = 0; i < 40; ++i)
        ASSERT_FALSE(session.click(5 + 10 * i));
    ASSERT_FALSE(session.paint());
    session.setVerbose(true);
}

// Every allocation of a click and the paint after it, failing alone or with
// all after it: each event either completes or reports the shortage, the
// click stores its ray only when it completes, and once memory is back the
// paint after one more click is a full pass from the pen the last pass left.
TEST(AllocationFailure, ClickAndPaintStayConsistent)
{
    std::int64_t allocations = 0;
    {
        Window count;
        prepare(count.session);
        const std::int64_t before = allocationCount;
        ASSERT_FALSE(count.session.click(250));
        ASSERT_FALSE(count.session.paint());
        allocations = allocationCount - before;
    }
    ASSERT_GT(allocations, 2);
    int clicksFailed = 0;
    int paintsFailed = 0;
    for (const bool once : {true, false}) {
        for (std::int64_t n = 0; n < allocations; ++n) {
            SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << allocations << " fails"
                                            << (once ? "" : ", and every one after it"));
            Window w;
            prepare(w.session);
            std::optional<Failure> click;
            std::optional<Failure> paint;
            {
                FailingAllocations failing(n, once);
                click = w.session.click(250);
                w.session.userActed();
                paint = w.session.paint();
            }
            for (const std::optional<Failure>& failure : {click, paint}) {
                if (failure) {
                    EXPECT_EQ(failure->text(), Failure::outOfMemoryText);
                }
            }
            clicksFailed += click ? 1 : 0;
            paintsFailed += paint ? 1 : 0;
            const std::int32_t rays = w.session.scene().rays().count();
            EXPECT_EQ(rays, click ? 40 : 41);

            ASSERT_FALSE(w.session.click(380));
            const Color startPen = w.canvas.penColor();
            ASSERT_FALSE(w.session.paint());
            Window reference;
            prepare(reference.session);
            if (!click) {
                ASSERT_FALSE(reference.session.click(250));
            }
            ASSERT_FALSE(reference.session.click(380));
            reference.session.drawingLost();
            reference.canvas.setPenColor(startPen);
            ASSERT_FALSE(reference.session.paint());
            EXPECT_EQ(w.log.text(), reference.log.text());
            const std::size_t pixels = std::size_t(w.canvas.width()) * std::size_t(w.canvas.height());
            EXPECT_TRUE(std::equal(w.canvas.pixels(), w.canvas.pixels() + pixels, reference.canvas.pixels()));
            if (HasFailure())
                return;
        }
    }
    EXPECT_GT(clicksFailed, 0);
    EXPECT_GT(paintsFailed, 0);
}

}  // namespace
