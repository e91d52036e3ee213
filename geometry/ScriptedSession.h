#pragma once

#include <cstdint>
#include <vector>

#include "Failure.h"
#include "MirrorSession.h"
#include "RasterCanvas.h"
#include "SessionScript.h"
#include "TextLog.h"

namespace mirror {

// One event of a script applied to a session as the window would receive
// it; "size" is the canvas's business and is left to the caller. Returns the
// failure the window would show.
std::optional<Failure> applyScriptEvent(MirrorSession& session, const ScriptEvent& event);

// A session without a window: the drawing is a RasterCanvas, the log a
// TextLog, and the events come from a SessionScript. A paint happens only
// where the script says "paint"; a repaint that an event asks for is not
// carried out by itself.
class ScriptedSession {
public:
    ScriptedSession();

    void run(const SessionScript& script);
    void apply(const ScriptEvent& event);

    const RasterCanvas& canvas() const { return raster; }
    const TextLog& log() const { return textLog; }
    const MirrorSession& session() const { return mirrorSession; }
    // Every failure the window would have shown, in order.
    const std::vector<Failure>& reports() const { return failures; }

private:
    void report(std::optional<Failure> failure);

    RasterCanvas raster{601, 409};
    TextLog textLog;
    MirrorSession mirrorSession{raster, textLog};
    std::vector<Failure> failures;
};

}  // namespace mirror
