#include "RenderSession.h"

namespace mirror {

void RenderSession::run(const SessionScript& script)
{
    for (const ScriptEvent& event : script.events())
        apply(event);
}

// The event mapping of ScriptedSession::apply: every event but activate,
// size, separator and paint is the user acting at the window's controls.
// The render tests hold the two to the same pixels, logs and reports.
void RenderSession::apply(const ScriptEvent& event)
{
    using Kind = ScriptEvent::Kind;
    switch (event.kind) {
    case Kind::Size:
        canvas.resize(event.first, event.second);
        return;
    case Kind::Separator:
        mirrorSession.setDecimalSymbol(event.text);
        return;
    case Kind::Activate:
        report(mirrorSession.activate());
        return;
    case Kind::Paint:
        report(mirrorSession.paint());
        return;
    default:
        break;
    }
    mirrorSession.userActed();
    switch (event.kind) {
    case Kind::Focal:
        mirrorSession.setFocalText(event.text);
        break;
    case Kind::Tangent:
        mirrorSession.setTangent(event.first != 0);
        break;
    case Kind::Calculations:
        mirrorSession.setVerbose(event.first != 0);
        break;
    case Kind::Lines:
        mirrorSession.setShowLines(event.first);
        break;
    case Kind::Click:
        report(mirrorSession.click(event.first));
        break;
    case Kind::New:
        report(mirrorSession.newParabola());
        break;
    default:
        break;
    }
}

void RenderSession::report(std::optional<Failure> failure)
{
    if (failure)
        failures.push_back(std::move(*failure));
}

}  // namespace mirror
