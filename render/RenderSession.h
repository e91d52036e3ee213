#pragma once

#include <vector>

#include "Failure.h"
#include "MirrorSession.h"
#include "RecordingRaster.h"
#include "SessionScript.h"
#include "TextLog.h"

namespace mirror {

// A scripted session as ScriptedSession runs it, the same events with the
// same effects, drawn into a RecordingRaster so that the picture is known
// both as pixels and as the operations that made it.
class RenderSession {
public:
    RenderSession() = default;

    void run(const SessionScript& script);
    void apply(const ScriptEvent& event);

    const RecordingRaster& drawing() const { return canvas; }
    const TextLog& log() const { return textLog; }
    // Every failure the window would have shown, in order.
    const std::vector<Failure>& reports() const { return failures; }

private:
    void report(std::optional<Failure> failure);

    RecordingRaster canvas{601, 409};
    TextLog textLog;
    MirrorSession mirrorSession{canvas, textLog};
    std::vector<Failure> failures;
};

}  // namespace mirror
