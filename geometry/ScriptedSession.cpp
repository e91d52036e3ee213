#include "ScriptedSession.h"

namespace mirror {

ScriptedSession::ScriptedSession() = default;

void ScriptedSession::run(const SessionScript& script)
{
    for (const ScriptEvent& event : script.events())
        apply(event);
}

// Every event but activate, size, separator and paint is the user acting at
// the window's controls.
void ScriptedSession::apply(const ScriptEvent& event)
{
    using Kind = ScriptEvent::Kind;
    switch (event.kind) {
    case Kind::Size:
        raster.resize(event.first, event.second);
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

void ScriptedSession::report(std::optional<Failure> failure)
{
    if (failure)
        failures.push_back(std::move(*failure));
}

}  // namespace mirror
