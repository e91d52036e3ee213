/*
 * Plays a script's events into a session and gathers the failures that come back. A size event
 * goes to the canvas through the resize callback, and each other kind goes through
 * applyScriptEvent. A failure is stored and the run goes on with the next event.
 */
#include "ScriptedSession.h"

#include <utility>

namespace mirror {

// textLog is declared before mirrorSession, so it is already built when the session is given it
// and is destroyed after it.
ScriptedSession::ScriptedSession(Canvas& canvas, Resize resizeCanvas)
    : resize(std::move(resizeCanvas)), mirrorSession(canvas, textLog)
{
}

void ScriptedSession::run(const SessionScript& script)
{
    for (const ScriptEvent& event : script.events())
        apply(event);
}

void ScriptedSession::apply(const ScriptEvent& event)
{
    if (event.kind == ScriptEvent::Kind::Size) {
        // The canvas is resized first, so it already has its new size when the session learns that
        // the drawing is lost.
        resize(event.first, event.second);
        mirrorSession.drawingLost();
    } else
        report(applyScriptEvent(mirrorSession, event));
}

// Every event but activate, size, separator and paint is the user acting at
// the window's controls.
std::optional<Failure> applyScriptEvent(MirrorSession& session, const ScriptEvent& event)
{
    using Kind = ScriptEvent::Kind;
    switch (event.kind) {
    case Kind::Size:
        return std::nullopt;
    case Kind::Separator:
        session.setDecimalSymbol(event.text);
        return std::nullopt;
    case Kind::Activate:
        return session.activate();
    case Kind::Paint:
        return session.paint();
    default:
        break;
    }
    // Reached only by focal, tangent, calculations, lines, click and new, since the switch above
    // returns for the other kinds; it runs before the event's own call.
    session.userActed();
    switch (event.kind) {
    case Kind::Focal:
        session.setFocalText(event.text);
        break;
    case Kind::Tangent:
        session.setTangent(event.first != 0);
        break;
    case Kind::Calculations:
        session.setVerbose(event.first != 0);
        break;
    case Kind::Lines:
        session.setShowLines(event.first);
        break;
    case Kind::Click:
        return session.click(event.first);
    case Kind::New:
        return session.newParabola();
    default:
        break;
    }
    return std::nullopt;
}

void ScriptedSession::report(std::optional<Failure> failure)
{
    if (failure)
        failures.push_back(std::move(*failure));
}

}  // namespace mirror
