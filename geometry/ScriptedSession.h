#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Canvas.h"
#include "Failure.h"
#include "MirrorSession.h"
#include "SessionScript.h"
#include "TextLog.h"

namespace mirror {

// One event of a script applied to a session as the window would receive
// it; "size" is the canvas's business and is left to the caller. Returns the
// failure the window would show.
std::optional<Failure> applyScriptEvent(MirrorSession& session, const ScriptEvent& event);

// A session without a window: the events come from a SessionScript, the
// drawing goes to a canvas that the caller owns (a RasterCanvas for the
// pixels, tovanel-render's RecordingRaster for the shapes as well) and the
// log to a TextLog. A paint happens only where the script says "paint"; a
// repaint that an event asks for is not carried out by itself.
class ScriptedSession {
public:
    // The window's drawing size, where every script starts.
    static constexpr std::int32_t startWidth = 601;
    static constexpr std::int32_t startHeight = 409;

    // Gives the canvas a script's "size"; its picture may be lost.
    using Resize = std::function<void(std::int32_t width, std::int32_t height)>;

    ScriptedSession(Canvas& canvas, Resize resize);
    // A canvas that resizes itself, as RasterCanvas does.
    template <std::derived_from<Canvas> Surface>
    explicit ScriptedSession(Surface& canvas)
        : ScriptedSession(canvas, [&canvas](std::int32_t width, std::int32_t height) { canvas.resize(width, height); })
    {
    }
    ScriptedSession(const ScriptedSession&) = delete;
    ScriptedSession& operator=(const ScriptedSession&) = delete;

    void run(const SessionScript& script);
    void apply(const ScriptEvent& event);

    const TextLog& log() const { return textLog; }
    const MirrorSession& session() const { return mirrorSession; }
    // Every failure the window would have shown, in order.
    const std::vector<Failure>& reports() const { return failures; }

private:
    void report(std::optional<Failure> failure);

    Resize resize;
    TextLog textLog;
    MirrorSession mirrorSession;
    std::vector<Failure> failures;
};

}  // namespace mirror
