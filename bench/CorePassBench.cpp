// The cost of one paint pass against the rays already stored, beside a
// floor: the same number of log lines written by plain snprintf into a
// preallocated buffer plus the same number of pixel writes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MirrorScene.h"
#include "RasterCanvas.h"
#include "TextLog.h"
#include "support/ForwardingCanvas.h"

using namespace mirror;

namespace {

using testsupport::CanvasCall;
using testsupport::ForwardingCanvas;

// The pixels a recorded call writes: the clipped length of a line and the
// clipped area of a shape.
std::int64_t pixelWrites(const CanvasCall& c, std::int64_t width, std::int64_t height)
{
    switch (c.kind) {
    case CanvasCall::MoveTo:
        return 0;
    case CanvasCall::LineTo: {
        const std::int64_t dx = std::llabs(std::int64_t{c.x1} - c.from.x);
        const std::int64_t dy = std::llabs(std::int64_t{c.y1} - c.from.y);
        return std::min<std::int64_t>(std::max(dx, dy), dx >= dy ? width : height);
    }
    default: {
        const std::int64_t w =
            std::max<std::int64_t>(0, std::min<std::int64_t>(c.x2, width) - std::max<std::int64_t>(c.x1, 0));
        const std::int64_t h =
            std::max<std::int64_t>(0, std::min<std::int64_t>(c.y2, height) - std::max<std::int64_t>(c.y1, 0));
        return w * h;
    }
    }
}

// Rays on rows spread over the drawing, the axis row left out (its normal
// and reflection are degenerate).
void addRays(MirrorScene& scene, std::int64_t count)
{
    for (std::int64_t i = 0; i < count; ++i) {
        std::int32_t y = static_cast<std::int32_t>((i * 37) % 409);
        if (y == 204)
            y = 205;
        scene.addRay(y);
    }
}

struct PassFigures {
    std::int64_t lines = 0;
    std::int64_t pixels = 0;
    std::int64_t bytes = 0;
};

// The default drawing, focal length 100, with `rays` rays stored and one
// pass painted: the program's log keeps its storage from pass to pass, so a
// click pays for growing it only once.
struct BenchScene {
    BenchScene(std::int64_t rays, bool verbose) : options{1, true, verbose}
    {
        canvas.recording = false;
        scene.resetRays();
        scene.DrawParabola(100, verbose);
        addRays(scene, rays);
        scene.paint(100, options);
    }

    void paint()
    {
        raster.setBrushColor(clWhite);
        scene.paint(100, options);
    }

    // The lines, pixel writes and log bytes of one pass.
    PassFigures measure()
    {
        canvas.clear();
        canvas.recording = true;
        paint();
        canvas.recording = false;
        std::int64_t pixels = 0;
        for (const CanvasCall& c : canvas.calls)
            pixels += pixelWrites(c, raster.width(), raster.height());
        return {static_cast<std::int64_t>(log.lineCount()), pixels, static_cast<std::int64_t>(log.text().size())};
    }

    RasterCanvas raster{601, 409};
    ForwardingCanvas canvas{raster};
    TextLog log;
    MirrorScene scene{canvas, log};
    DrawOptions options;
};

void corePass(benchmark::State& state, bool verbose)
{
    BenchScene bench(state.range(0), verbose);
    for (auto _ : state) {
        bench.paint();
        benchmark::DoNotOptimize(bench.log.text().data());
        benchmark::DoNotOptimize(bench.raster.pixels());
    }
    const PassFigures figures = bench.measure();
    state.counters["lines"] = static_cast<double>(figures.lines);
    state.counters["pixels"] = static_cast<double>(figures.pixels);
    state.counters["rays/s"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_CorePass_AllOptions(benchmark::State& state) { corePass(state, true); }
void BM_CorePass_NoCalculations(benchmark::State& state) { corePass(state, false); }

// The floor: as many snprintf lines (with the pass's mix of integers and
// two-decimal numbers) and as many pixel stores as the pass makes.
void floorPass(benchmark::State& state, bool verbose)
{
    const PassFigures figures = BenchScene(state.range(0), verbose).measure();
    std::vector<char> text(static_cast<std::size_t>(figures.bytes) + 4096);
    std::vector<std::uint32_t> pixels(601 * 409);
    for (auto _ : state) {
        std::size_t at = 0;
        for (std::int64_t i = 0; i < figures.lines; ++i) {
            const double v = 0.52 + static_cast<double>(i) * 1e-3;
            const int n = std::snprintf(text.data() + at, 96, "     Equation is X=%.2fY+%.2f %d", v, v * 1000,
                                        static_cast<int>(i));
            at = (at + static_cast<std::size_t>(n) + 1) % (text.size() - 128);
        }
        for (std::int64_t left = figures.pixels; left > 0;) {
            const auto n =
                static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(pixels.size())));
            std::fill_n(pixels.begin(), n, 0xFF000000u);
            left -= static_cast<std::int64_t>(n);
        }
        benchmark::DoNotOptimize(text.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["lines"] = static_cast<double>(figures.lines);
    state.counters["pixels"] = static_cast<double>(figures.pixels);
}

void BM_Floor_AllOptions(benchmark::State& state) { floorPass(state, true); }
void BM_Floor_NoCalculations(benchmark::State& state) { floorPass(state, false); }

void rayCounts(benchmark::internal::Benchmark* b)
{
    for (const int n : {0, 10, 100, 1000, 10000, 100000})
        b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_CorePass_AllOptions)->Apply(rayCounts);
BENCHMARK(BM_Floor_AllOptions)->Apply(rayCounts);
BENCHMARK(BM_CorePass_NoCalculations)->Apply(rayCounts);
BENCHMARK(BM_Floor_NoCalculations)->Apply(rayCounts);
