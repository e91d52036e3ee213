/*
 * Plays script events in order and gathers their failures instead of stopping at one.
 */
#include "RenderSession.h"

#include "ScriptedSession.h"

namespace mirror {

void RenderSession::run(const SessionScript& script)
{
    for (const ScriptEvent& event : script.events())
        apply(event);
}

void RenderSession::apply(const ScriptEvent& event)
{
    if (event.kind == ScriptEvent::Kind::Size) {
        canvas.resize(event.first, event.second);
        // The resize also drops the recorded operations, so the session has to be told that its
        // picture is gone.
        mirrorSession.drawingLost();
    } else
        report(applyScriptEvent(mirrorSession, event));
}

void RenderSession::report(std::optional<Failure> failure)
{
    if (failure)
        failures.push_back(std::move(*failure));
}

}  // namespace mirror
