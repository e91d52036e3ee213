/*
 * Runs one session from arguments to exit status. The events given as arguments run first, then
 * those of the script, on the same session and drawing. Failures are reported next, and last the
 * log, the PNG and the SVG are written from the state the session left behind. A bad argument or
 * script returns before that point, so it leaves no output written.
 */
#include "RenderProgram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string_view>

#include "CommandLine.h"
#include "OutputFile.h"
#include "PngEncoder.h"
#include "RecordingRaster.h"
#include "ScriptedSession.h"
#include "SvgEncoder.h"

#ifndef TOVANEL_VERSION
#error "TOVANEL_VERSION must be defined by the build"
#endif

namespace mirror {

namespace {

constexpr const char* programName = "tovanel-render";

// The script read in blocks, each line parsed as it ends; reading stops at
// the first bad line. Throws std::runtime_error when it cannot be read.
void readScript(const std::string& name, SessionScript& script)
{
    // Stays empty for standard input, which is therefore not closed here; a file is closed on
    // every way out, exceptions included.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(nullptr, std::fclose);
    std::FILE* in = stdin;
    if (name != "-") {
        owned.reset(std::fopen(name.c_str(), "rb"));
        if (!owned)
            throw std::runtime_error(std::strerror(errno));
        in = owned.get();
    }
    char buffer[65536];
    std::size_t n = 0;
    // A block may end in the middle of a line, so feed has to accept split lines. When it returns
    // false this returns normally, and the caller finds the reason in script.error().
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        if (!script.feed(std::string_view(buffer, n)))
            return;
    // fread returns 0 both at the end and on an error; only a true end may go on to finish().
    if (std::ferror(in))
        throw std::runtime_error(std::strerror(errno));
    script.finish();
}

}  // namespace

void RenderProgram::complain(std::string_view message) { err << programName << ": " << message << '\n' << std::flush; }

int RenderProgram::run(const std::vector<std::string>& arguments)
{
    std::optional<CommandLine> line;
    try {
        line = CommandLine::parse(arguments);
    } catch (const CommandLine::UsageError& error) {
        complain(error.what());
        err << "Try '" << programName << " --help' for more information.\n";
        return exitUsage;
    }
    if (line->action() == CommandLine::Action::Help) {
        out << CommandLine::usage() << std::flush;
        return 0;
    }
    if (line->action() == CommandLine::Action::Version) {
        out << programName << ' ' << TOVANEL_VERSION << '\n' << std::flush;
        return 0;
    }

    RecordingRaster drawing(ScriptedSession::startWidth, ScriptedSession::startHeight);
    ScriptedSession session(drawing);
    session.run(line->leadingEvents());
    if (line->fromScript()) {
        const std::string& name = line->script();
        const std::string shownName = name == "-" ? "<stdin>" : name;
        SessionScript script;
        try {
            // script is declared outside the try so that its line number can still be reported.
            // bad_alloc must be caught before std::exception, its base, or a memory shortage would
            // exit with 2 instead of 1.
            readScript(name, script);
        } catch (const std::bad_alloc&) {
            err << programName << ": " << shownName << ':' << script.lineNumber()
                << ": not enough memory to hold the script's events\n"
                << std::flush;
            return exitFailedPaint;
        } catch (const std::exception& error) {
            complain("cannot read " + shownName + ": " + error.what());
            return exitUsage;
        }
        // Checked before the run, so a script with a bad line has none of its events applied, not
        // even those before that line.
        if (script.error()) {
            complain(shownName + ":" + std::to_string(script.error()->line) + ": " + script.error()->what);
            return exitUsage;
        }
        session.run(script);
    }

    for (const Failure& failure : session.reports())
        complain(failure.text());

    // Each output is made and written on its own, so that one that fails
    // leaves the others written. A shortage of memory is reported without
    // memory of its own and, like a failed event, exits with 1.
    bool failed = false;
    bool shortOfMemory = false;
    const bool anyOutput = line->logFile() || line->pngFile() || line->svgFile();
    const auto write = [&](const std::optional<std::string>& name,
                           const std::function<void(const std::string&)>& make) {
        if (!name)
            return;
        try {
            // Flushed first so that text already buffered in out precedes an output that goes to
            // standard output by itself.
            out << std::flush;
            make(*name);
        } catch (const std::bad_alloc&) {
            err << programName << ": Not enough memory to write " << *name << ".\n" << std::flush;
            shortOfMemory = true;
        } catch (const std::exception& error) {
            complain("cannot write " + *name + ": " + error.what());
            failed = true;
        }
    };
    // The log is written from where it lies, its last line's newline added
    // as a piece of its own.
    const TextLog& log = session.log();
    // With no output requested the log goes to standard output; with only a PNG or SVG requested
    // the name is empty and the log is not written.
    write(anyOutput ? line->logFile() : std::optional<std::string>("-"), [&](const std::string& name) {
        const std::string_view pieces[] = {log.text(), "\n"};
        // An empty log takes one empty piece, so the output is empty rather than a lone newline.
        OutputFile::write(name, std::span(pieces, log.lineCount() > 0 ? 2 : 1));
    });
    write(line->pngFile(),
          [&](const std::string& name) { OutputFile::write(name, PngEncoder::encode(drawing.raster())); });
    write(line->svgFile(), [&](const std::string& name) {
        OutputFile::write(name, SvgEncoder::encode(drawing.width(), drawing.height(), drawing.operations()));
    });

    // A failed output outranks a failed paint: with both, the status is 2, not 1.
    if (failed)
        return exitUsage;
    return session.reports().empty() && !shortOfMemory ? 0 : exitFailedPaint;
}

}  // namespace mirror
