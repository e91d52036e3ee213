// What re-ticking "Show calculations" costs beside a click, every option on,
// in the core (session, scene, raster, log in memory; no window):
//   click/N            a click with N rays stored: the ray and a paint of it;
//   off/3000           "Show calculations" turned off with 3,000 rays: the
//                      log is emptied, its text set aside;
//   on/3000            turned on again: the text set aside comes back;
//   onAfterClick/3000  on again after a click while off: the text set aside
//                      comes back and gets the new ray's lines;
//   onRewritten/3000   on with nothing set aside (a new separator came in
//                      between): the log is written by a pass without pixels;
//   full/3000          a full pass, for scale.
// Each iteration measures every step once, interleaved, so that the load of
// the shared machine weighs on all alike; the counters are medians in
// microseconds and their ratios to click/300.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "MirrorSession.h"
#include "RasterCanvas.h"
#include "TextLog.h"

using namespace mirror;

namespace {

using Clock = std::chrono::steady_clock;

// Rows spread over the drawing, the axis row left out (its normal and
// reflection are degenerate).
std::int32_t row(std::int64_t i)
{
    const auto y = static_cast<std::int32_t>((i * 37) % 409);
    return y == 204 ? 205 : y;
}

// A window's session with `rays` rays stored and painted.
struct Window {
    explicit Window(std::int32_t rayCount) : rays(rayCount)
    {
        session.activate();
        refill();
    }

    // Back to exactly `rays` rays, painted; the log keeps its storage, as it
    // does from pass to pass in the program.
    void refill()
    {
        session.newParabola();
        for (std::int32_t i = 0; i < rays; ++i)
            session.click(row(i));
        session.paint();
        clicks = 0;
    }

    std::int32_t rays;
    int clicks = 0;
    RasterCanvas canvas{601, 409};
    TextLog log;
    MirrorSession session{canvas, log};
};

template <typename Step> double micros(Step step)
{
    const Clock::time_point start = Clock::now();
    step();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// A click at most 20 rays past the stored count: every 20 clicks the list
// is refilled, outside the measured time.
double click(Window& w)
{
    if (w.clicks == 20)
        w.refill();
    const std::int32_t y = row(w.rays + w.clicks++);
    return micros([&w, y] {
        w.session.click(y);
        w.session.paint();
    });
}

void BM_RetickAgainstClick(benchmark::State& state)
{
    Window click300(300);
    Window click3000(3000);
    Window retick(3000);
    Window clickedWhileOff(3000);
    Window rewrite(3000);
    Window full(3000);
    const std::size_t verboseBytes = retick.log.text().size();

    std::vector<double> clicks300, clicks3000, offs, ons, onsAfterClick, rewrites, fulls;
    for (auto _ : state) {
        clicks300.push_back(click(click300));
        clicks3000.push_back(click(click3000));

        offs.push_back(micros([&retick] {
            retick.session.setVerbose(false);
            retick.session.paint();
        }));
        ons.push_back(micros([&retick] {
            retick.session.setVerbose(true);
            retick.session.paint();
        }));
        if (retick.log.text().size() != verboseBytes) {
            state.SkipWithError("the log after re-ticking is not the full one");
            break;
        }

        if (clickedWhileOff.clicks == 20)
            clickedWhileOff.refill();
        clickedWhileOff.session.setVerbose(false);
        clickedWhileOff.session.paint();
        clickedWhileOff.session.click(row(clickedWhileOff.rays + clickedWhileOff.clicks++));
        clickedWhileOff.session.paint();
        onsAfterClick.push_back(micros([&clickedWhileOff] {
            clickedWhileOff.session.setVerbose(true);
            clickedWhileOff.session.paint();
        }));

        // A new separator and back drops the kept pass and the text set
        // aside; the pass with calculations off then draws the picture.
        rewrite.session.setDecimalSymbol(",");
        rewrite.session.setDecimalSymbol(".");
        rewrite.session.setVerbose(false);
        rewrite.session.paint();
        rewrites.push_back(micros([&rewrite] {
            rewrite.session.setVerbose(true);
            rewrite.session.paint();
        }));

        fulls.push_back(micros([&full] {
            full.session.drawingLost();
            full.session.paint();
        }));
    }
    if (clicks300.empty())
        return;
    const double base = median(clicks300);
    const auto report = [&state, base](const std::string& name, const std::vector<double>& samples) {
        const double m = median(samples);
        state.counters[name + "_us"] = m;
        state.counters[name + "/click300"] = m / base;
    };
    state.counters["click300_us"] = base;
    report("click3000", clicks3000);
    report("off3000", offs);
    report("on3000", ons);
    report("onAfterClick3000", onsAfterClick);
    report("onRewritten3000", rewrites);
    report("full3000", fulls);
}

}  // namespace

BENCHMARK(BM_RetickAgainstClick)->Iterations(200)->Unit(benchmark::kMillisecond);
