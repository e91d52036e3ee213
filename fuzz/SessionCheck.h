#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "Failure.h"
#include "MirrorSession.h"
#include "ParabolaModel.h"
#include "SessionInput.h"
#include "TextLog.h"
#include "support/ForwardingCanvas.h"

namespace fuzzing {

using mirror::testsupport::CanvasCall;
using mirror::testsupport::ForwardingCanvas;

// Plays the decoded events on a MirrorSession as the window delivers them
// and checks the session's promises after every event. The drawing calls of
// each event are in the canvas's record when `observe` runs.
class CheckedSession {
public:
    // The per-input work stays bounded so that the fuzzer keeps its pace.
    struct Budget {
        int maxSteps = 256;
        int maxPaints = 16;
        std::int32_t maxRays = 200;
        // Work is the rows, ray calls and log lines of a paint, or its pixels
        // when `pixels` is set (then also per resize and per drawing call).
        bool pixels = false;
        std::int64_t work = std::int64_t{1} << 16;
        // Up to maxBig steps that cost more than big do not count against work.
        std::int64_t big = std::int64_t{1} << 20;
        int maxBig = 0;
    };
    using Resize = std::function<void(std::int32_t width, std::int32_t height)>;

    CheckedSession(ForwardingCanvas& canvas, Resize resize, const InputLimits& limits, const Budget& budget);

    // Every event of the input, then the paint that follows any input.
    void play(ByteReader& in);

    std::function<void()> observe;

    const mirror::MirrorSession& session() const { return mirrorSession; }

private:
    enum class Outcome { Completed, Failed };

    void apply(const SessionEvent& event);
    void endEvent();
    // The drawing calls since the start of the current step.
    std::size_t drawn() const { return canvas.calls.size() - base; }
    void resize(std::int32_t width, std::int32_t height);
    void activate();
    void ensureActive();
    void click(std::int32_t y);
    void newParabola();
    void paint();
    void draw(const SessionEvent& event);
    void setSeparator(const std::string& symbol);
    void userActed();

    bool afford(std::int64_t work);
    std::int64_t paintWork() const;
    void expectRepaints(int expected, const char* what);
    void expectOptions(const mirror::DrawOptions& expected, const char* what);
    void expectReport(const std::optional<mirror::Failure>& failure, bool failed, const char* what);
    void checkRayList() const;
    // Checks the mirror drawn and logged by the last DrawParabola and sets
    // calls and lines to the number of drawing calls and log lines it made.
    void checkMirror(const mirror::ParabolaModel& before, std::size_t& calls, std::size_t& lines) const;
    void checkCompletedRays(std::size_t calls, std::size_t lines) const;
    void checkFailedRay(std::size_t calls, std::size_t lines) const;
    std::size_t callsPerRay() const;
    std::size_t linesPerRay() const;
    // The log's lines, split once per drawing: TextLog::line scans from the
    // start for every line.
    void splitLog() const;
    std::string_view logLine(std::size_t i) const { return i < logLines.size() ? logLines[i] : std::string_view(); }
    const CanvasCall& call(std::size_t i) const;
    void expectCall(std::size_t i, CanvasCall::Kind kind, std::int32_t x, std::int32_t y, const char* what) const;
    const mirror::MirrorScene& scene() const { return mirrorSession.scene(); }
    DecodeContext context() const;

    ForwardingCanvas& canvas;
    Resize resizeDrawing;
    InputLimits limits;
    Budget budget;
    mirror::TextLog log;
    mutable std::vector<std::string_view> logLines;
    int repaints = 0;
    // Where the calls of the current step start in the canvas's record.
    std::size_t base = 0;
    mirror::MirrorSession mirrorSession;

    // The model each stored ray was clicked with, by index.
    std::vector<mirror::ParabolaModel> clickModels;
    std::size_t expectedCapacity = 0;
    // A failing paint has been reported since the user last acted.
    bool reported = false;
    int paints = 0;
    int bigSteps = 0;
    std::int64_t work = 0;
};

}  // namespace fuzzing
