// Runs many session scripts through the core in one process, for the
// randomised comparison with the reference model (reference/random_sessions.py).
//
// Standard input: scripts, each ended by a line "%%". Standard output, for
// each script in turn:
//   @@log BYTES        then the log's text and a newline
//   @@reports COUNT    then one report a line
// or "@@error LINE: WHAT" where the script does not parse.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <iostream>
#include <string>
#include <string_view>

#include "RasterCanvas.h"
#include "ScriptedSession.h"
#include "SessionScript.h"

namespace {

void runOne(std::string_view text, std::ostream& out)
{
    const mirror::SessionScript script = mirror::SessionScript::parse(text);
    if (script.error()) {
        out << "@@error " << script.error()->line << ": " << script.error()->what << '\n';
        return;
    }
    mirror::RasterCanvas canvas(mirror::ScriptedSession::startWidth, mirror::ScriptedSession::startHeight);
    mirror::ScriptedSession session(canvas);
    session.run(script);
    const std::string_view log = session.log().text();
    out << "@@log " << log.size() << '\n' << log << '\n';
    out << "@@reports " << session.reports().size() << '\n';
    for (const mirror::Failure& failure : session.reports())
        out << failure.text() << '\n';
}

}  // namespace

int main()
{
#ifdef _WIN32
    // The byte counts are of the log as it is, with no CR added.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    std::string script;
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "%%") {
            runOne(script, std::cout);
            script.clear();
        } else {
            script += line;
            script += '\n';
        }
    }
    return std::cout.good() ? 0 : 1;
}
