// libFuzzer target for the pixels: the session events of the logic target,
// and drawing calls straight on the canvas, on a RasterCanvas of up to
// 2000 x 2000. After every event the pixels must be what the recorded
// drawing calls give by ReferenceRaster; the session's promises are checked
// as in the logic target. The 10000-pixel drawings are fixed test cases.

#include <cstddef>
#include <cstdint>

#include "RasterCanvas.h"
#include "ReferenceRaster.h"
#include "SessionCheck.h"

using namespace fuzzing;

namespace {

// Left out of the coverage instrumentation: the per-pixel loops would cost
// more than the whole paint and tell the fuzzer nothing.
__attribute__((noinline)) void checkPixels(ReferenceRaster& reference, const ForwardingCanvas& canvas,
                                           const mirror::RasterCanvas& raster)
{
    for (const CanvasCall& call : canvas.calls)
        reference.apply(call);
    reference.compare(raster.pixels());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    mirror::RasterCanvas raster(601, 409);
    ForwardingCanvas canvas(raster);
    ReferenceRaster reference;
    reference.reset(raster.width(), raster.height());
    const std::uint32_t* buffer = raster.pixels();
    // The pixels change only by a drawing call or a resize.
    bool resized = true;

    const InputLimits limits{2000, std::int64_t{1} << 20, true};
    CheckedSession::Budget budget;
    budget.pixels = true;
    budget.work = std::int64_t{1} << 23;
    budget.big = std::int64_t{1} << 20;
    budget.maxBig = 2;
    const auto resize = [&](std::int32_t width, std::int32_t height) {
        raster.resize(width, height);
        reference.reset(raster.width(), raster.height());
        buffer = raster.pixels();
        resized = true;
    };
    CheckedSession session(canvas, resize, limits, budget);
    session.observe = [&] {
        // Only a resize may move the pixel buffer.
        if (raster.pixels() != buffer)
            fail("the pixel buffer moved without a resize");
        if (resized || !canvas.calls.empty())
            checkPixels(reference, canvas, raster);
        resized = false;
    };
    session.play(in);
    return 0;
}
