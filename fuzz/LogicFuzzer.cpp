// libFuzzer target for the session's logic: the input bytes are window
// events (sizes, focal lengths as values and as typed text, clicks, option
// changes, "New Parabola", decimal symbols, activations, paints) played on a
// MirrorSession whose canvas only records the drawing calls. Without pixels
// a paint costs its drawing calls and log lines only. Drawings up to 2000
// pixels a side keep each input within a millisecond or so; the 10000-pixel
// drawings are fixed test cases. A broken promise prints what was seen and
// aborts.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SessionCheck.h"

using namespace fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    ForwardingCanvas canvas(601, 409);
    // The record keeps its storage from input to input instead of growing
    // to a few thousand calls again for each.
    static std::vector<CanvasCall> record;
    canvas.calls.swap(record);
    const InputLimits limits{2000, std::int64_t{1} << 20, false};
    CheckedSession::Budget budget;
    // Enough for the largest drawing's curve (2001 rows) and one ray with
    // every option (8 calls and 19 lines, 46). Sides up to 4000 with twice
    // the work found no more edges in a minute and ran 30% fewer inputs.
    budget.work = 2048;
    budget.big = budget.work;
    CheckedSession session(
        canvas, [&canvas](std::int32_t width, std::int32_t height) { canvas.resize(width, height); }, limits, budget);
    session.play(in);
    canvas.calls.swap(record);
    return 0;
}
