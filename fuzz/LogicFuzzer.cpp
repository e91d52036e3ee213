// libFuzzer target for the session's logic: the input bytes are window
// events (sizes, focal lengths as values and as typed text, clicks, option
// changes, "New Parabola", decimal symbols, activations, paints) played on a
// MirrorSession whose canvas only records the drawing calls. Without pixels
// a paint costs its drawing calls only, so drawings up to 10000 high are
// cheap. A broken promise prints what was seen and aborts.

#include <cstddef>
#include <cstdint>

#include "SessionCheck.h"

using namespace fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    ForwardingCanvas canvas(601, 409);
    const InputLimits limits{10000, std::int64_t{1} << 20, false};
    CheckedSession::Budget budget;
    // A few thousand rows and ray lines per input, and one paint beyond that
    // (up to 10000 rows, or 200 rays with all options).
    budget.work = 4096;
    budget.big = 2048;
    budget.maxBig = 1;
    CheckedSession session(
        canvas, [&canvas](std::int32_t width, std::int32_t height) { canvas.resize(width, height); }, limits,
        budget);
    session.play(in);
    return 0;
}
