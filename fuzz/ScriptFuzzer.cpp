// libFuzzer target for the session script's parser: the input bytes are a
// script's text. The parser must not crash, an error must name a line of the
// text and be that line's own (the lines before it parse, the line alone
// fails the same way), every event must carry its own line and read back
// from it alone, and a script that parses must run in a ScriptedSession
// without an internal error (which aborts in this build). Drawings are cut to
// 1024 pixels a side so that a paint stays cheap; raster_fuzzer covers the
// large ones.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "RasterCanvas.h"
#include "ScriptedSession.h"
#include "SessionScript.h"

using fuzzing::fail;
using mirror::ScriptEvent;
using mirror::SessionScript;

namespace {

constexpr std::int32_t maxFuzzSide = 1024;

// The text's lines as the parser numbers them: a final newline ends the last
// line instead of starting an empty one.
std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

bool sameEvent(const ScriptEvent& a, const ScriptEvent& b)
{
    return a.kind == b.kind && a.first == b.first && a.second == b.second && a.text == b.text;
}

// The text of lines [0, count), each with its newline.
std::string prefix(const std::vector<std::string_view>& lines, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text.append(lines[i]);
        text += '\n';
    }
    return text;
}

void checkError(const SessionScript& script, const std::vector<std::string_view>& lines)
{
    const SessionScript::Error& error = *script.error();
    if (error.line < 1 || static_cast<std::size_t>(error.line) > lines.size())
        fail("error at line %d of a script of %zu lines", error.line, lines.size());
    if (error.what.empty())
        fail("error at line %d without a message", error.line);
    if (!script.events().empty())
        fail("a script with an error at line %d keeps %zu events", error.line, script.events().size());
    const std::size_t at = static_cast<std::size_t>(error.line) - 1;
    const SessionScript before = SessionScript::parse(prefix(lines, at));
    if (before.error())
        fail("the lines before the error at line %d fail at line %d", error.line, before.error()->line);
    const SessionScript alone = SessionScript::parse(lines[at]);
    if (!alone.error() || alone.error()->line != 1 || alone.error()->what != error.what)
        fail("line %d fails alone otherwise than in its script", error.line);
}

void checkEvents(const SessionScript& script, const std::vector<std::string_view>& lines)
{
    int last = 0;
    for (const ScriptEvent& event : script.events()) {
        if (event.line <= last || static_cast<std::size_t>(event.line) > lines.size())
            fail("event at line %d after line %d of %zu", event.line, last, lines.size());
        last = event.line;
        const SessionScript alone = SessionScript::parse(lines[static_cast<std::size_t>(event.line) - 1]);
        if (alone.error() || alone.events().size() != 1 || !sameEvent(alone.events()[0], event))
            fail("line %d reads otherwise alone", event.line);
        if (event.kind == ScriptEvent::Kind::Size
            && (event.first < 0 || event.second < 0 || event.first > SessionScript::maxSide
                || event.second > SessionScript::maxSide))
            fail("size %d x %d at line %d", event.first, event.second, event.line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SessionScript script = SessionScript::parse(text);
    const std::vector<std::string_view> lines = linesOf(text);
    if (script.error()) {
        checkError(script, lines);
        return 0;
    }
    checkEvents(script, lines);

    mirror::RasterCanvas canvas(mirror::ScriptedSession::startWidth, mirror::ScriptedSession::startHeight);
    mirror::ScriptedSession session(canvas);
    for (ScriptEvent event : script.events()) {
        if (event.kind == ScriptEvent::Kind::Size) {
            event.first = std::min(event.first, maxFuzzSide);
            event.second = std::min(event.second, maxFuzzSide);
        }
        session.apply(event);
    }
    for (const mirror::Failure& failure : session.reports())
        if (failure.text().empty())
            fail("an empty report after a script of %zu events", script.events().size());
    return 0;
}
