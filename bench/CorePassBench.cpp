// The core paint pass against the rays already stored, in four option
// states, each beside its floor: the same pixel stores into the same
// 601 x 409 buffer (recorded from the pass by PixelSpans and replayed with
// nothing else to do) and the same log bytes (the pass's lines copied one by
// one with memcpy into a buffer). A pass is measured in its steady state:
// one pass runs first, and the program's log keeps its storage from pass to
// pass, as the floor's buffer does.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "MirrorScene.h"
#include "PixelSpans.h"
#include "RasterCanvas.h"
#include "TextLog.h"

using namespace mirror;

namespace {

constexpr std::int32_t drawingWidth = 601;
constexpr std::int32_t drawingHeight = 409;
constexpr std::int32_t focalLength = 100;

struct OptionState {
    const char* name;
    DrawOptions options;
};

// showLinesIndex, tangent, verbose ("Show calculations").
const OptionState optionStates[] = {
    {"AllOptions", {1, true, true}},
    {"NoCalculations", {1, true, false}},
    {"NoTangent", {1, false, true}},
    {"IncomingRayOnly", {0, true, true}},
};

const std::int64_t rayCounts[] = {0, 10, 100, 1000, 10000, 100000};

// Rays on rows spread over the drawing, the axis row left out (its normal
// and reflection are degenerate).
void addRays(MirrorScene& scene, std::int64_t count)
{
    for (std::int64_t i = 0; i < count; ++i) {
        std::int32_t y = static_cast<std::int32_t>((i * 37) % drawingHeight);
        if (y == 204)
            y = 205;
        scene.addRay(y);
    }
}

// The default drawing, focal length 100, with the rays stored and one pass
// painted, on the canvas and log the window uses.
struct Pass {
    Pass(const DrawOptions& drawOptions, std::int64_t rays) : options(drawOptions)
    {
        scene.DrawParabola(focalLength, options.verbose);
        addRays(scene, rays);
        scene.paint(focalLength, options);
    }

    void run() { scene.paint(focalLength, options); }

    DrawOptions options;
    RasterCanvas raster{drawingWidth, drawingHeight};
    TextLog log;
    MirrorScene scene{raster, log};
};

// The same pass's pixel stores and log lines, made with nothing else to do.
struct Floor {
    explicit Floor(const Pass& pass) : spans(drawingWidth, drawingHeight)
    {
        TextLog recordedLog;
        MirrorScene recorder(spans, recordedLog);
        recorder.DrawParabola(focalLength, pass.options.verbose);
        addRays(recorder, pass.scene.rays().count());
        recorder.paint(focalLength, pass.options);
        spans.clear();
        recorder.paint(focalLength, pass.options);

        source = recordedLog.text();
        for (std::size_t start = 0; start <= source.size() && recordedLog.lineCount() > 0;) {
            std::size_t end = source.find('\n', start);
            if (end == std::string::npos)
                end = source.size();
            lineLengths.push_back(end - start);
            start = end + 1;
        }
        text.resize(source.size());
        pixels.assign(static_cast<std::size_t>(drawingWidth) * drawingHeight, clWhite);

        run();
        if (std::memcmp(pixels.data(), pass.raster.pixels(), pixels.size() * sizeof pixels[0]) != 0)
            fault = "the replayed stores give other pixels than the pass";
        else if (std::string(text.data(), text.size()) != pass.log.text() || lineLengths.size() != pass.log.lineCount())
            fault = "the copied lines give another log than the pass";
    }

    void run()
    {
        spans.replay(pixels.data());
        char* out = text.data();
        const char* in = source.data();
        for (std::size_t i = 0; i < lineLengths.size(); ++i) {
            if (i > 0) {
                *out++ = '\n';
                ++in;
            }
            std::memcpy(out, in, lineLengths[i]);
            out += lineLengths[i];
            in += lineLengths[i];
        }
    }

    bench::PixelSpans spans;
    std::vector<std::uint32_t> pixels;
    std::string source;
    std::vector<std::size_t> lineLengths;
    std::vector<char> text;
    std::string fault;
};

// The pass and its floor for one option state and ray count. Google
// Benchmark calls a benchmark several times while it settles the iteration
// count, and the pass and its floor run one after the other, so the last
// one built is kept.
struct Fixture {
    Fixture(std::size_t stateIndex, std::int64_t rays)
        : state(stateIndex), rayCount(rays), pass(optionStates[stateIndex].options, rays), floor(pass)
    {
    }

    static Fixture& get(std::size_t stateIndex, std::int64_t rays)
    {
        static std::unique_ptr<Fixture> kept;
        if (!kept || kept->state != stateIndex || kept->rayCount != rays) {
            kept.reset();
            kept = std::make_unique<Fixture>(stateIndex, rays);
        }
        return *kept;
    }

    std::size_t state;
    std::int64_t rayCount;
    Pass pass;
    Floor floor;
};

void setCounters(benchmark::State& state, const Fixture& f)
{
    state.counters["stores"] = static_cast<double>(f.floor.spans.stores());
    state.counters["spans"] = static_cast<double>(f.floor.spans.spanCount());
    state.counters["lines"] = static_cast<double>(f.floor.lineLengths.size());
    state.counters["bytes"] = static_cast<double>(f.floor.text.size());
}

void corePass(benchmark::State& state, std::size_t stateIndex)
{
    Fixture& f = Fixture::get(stateIndex, state.range(0));
    for (auto _ : state) {
        f.pass.run();
        benchmark::DoNotOptimize(f.pass.log.text().data());
        benchmark::DoNotOptimize(f.pass.raster.pixels());
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
    state.counters["rays/s"] = benchmark::Counter(
        static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void floorPass(benchmark::State& state, std::size_t stateIndex)
{
    Fixture& f = Fixture::get(stateIndex, state.range(0));
    if (!f.floor.fault.empty()) {
        state.SkipWithError(f.floor.fault.c_str());
        return;
    }
    for (auto _ : state) {
        f.floor.run();
        benchmark::DoNotOptimize(f.floor.text.data());
        benchmark::DoNotOptimize(f.floor.pixels.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
}

// Each pass right before its floor, so that both see the same load.
const bool registered = [] {
    for (std::size_t s = 0; s < std::size(optionStates); ++s) {
        const std::string name = optionStates[s].name;
        for (const std::int64_t rays : rayCounts) {
            benchmark::RegisterBenchmark(("CorePass/" + name).c_str(), corePass, s)
                ->Arg(rays)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("Floor/" + name).c_str(), floorPass, s)
                ->Arg(rays)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}();

}  // namespace
