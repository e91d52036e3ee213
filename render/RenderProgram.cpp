/*
 * Parses the arguments, plays the leading events and then the script on one session, prints the
 * failures the session gathered, and writes the log, PNG and SVG in that order. Help and version
 * end the run before a session is made. Bad arguments, a script that cannot be read or parsed, and
 * an output that cannot be written give exitUsage; a session with failures whose outputs were all
 * written gives exitFailedPaint.
 */
#include "RenderProgram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "CommandLine.h"
#include "OutputFile.h"
#include "PngEncoder.h"
#include "RenderSession.h"
#include "SvgEncoder.h"

#ifndef TOVANEL_VERSION
#error "TOVANEL_VERSION must be defined by the build"
#endif

namespace mirror {

namespace {

constexpr const char* programName = "tovanel-render";

// The whole script, or the reason it cannot be read.
std::string readScript(const std::string& name)
{
    // Stays null for standard input, which is therefore not closed here; a file that was opened is
    // closed on every way out, the throws included.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(nullptr, std::fclose);
    std::FILE* in = stdin;
    if (name != "-") {
        owned.reset(std::fopen(name.c_str(), "rb"));
        if (!owned)
            throw std::runtime_error(std::strerror(errno));
        in = owned.get();
    }
    std::string text;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, n);
    // fread gives 0 both at the end and on an error; ferror tells them apart.
    if (std::ferror(in))
        throw std::runtime_error(std::strerror(errno));
    return text;
}

// Every line ended by a newline: the log's text, which joins them, and one
// more.
std::string logText(const TextLog& log)
{
    std::string text(log.text());
    // The test is on the line count, not the text: a log holding one empty line still gives a
    // newline, and a log without lines gives nothing.
    if (log.lineCount() > 0)
        text += '\n';
    return text;
}

}  // namespace

void RenderProgram::complain(std::string_view message) { err << programName << ": " << message << '\n' << std::flush; }

bool RenderProgram::writeOutput(const std::string& name, const std::string& contents)
{
    try {
        // OutputFile writes standard output by another route than this stream, so text still held
        // here must go out first to keep the order.
        out << std::flush;
        OutputFile::write(name, contents);
        return true;
    } catch (const std::exception& error) {
        complain("cannot write " + name + ": " + error.what());
        return false;
    }
}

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

    RenderSession session;
    session.run(line->leadingEvents());
    if (line->fromScript()) {
        const std::string& name = line->script();
        const std::string shownName = name == "-" ? "<stdin>" : name;
        std::string text;
        try {
            text = readScript(name);
        } catch (const std::exception& error) {
            complain("cannot read " + shownName + ": " + error.what());
            return exitUsage;
        }
        // The whole script is parsed before its first event runs, so one with an error plays none
        // of them.
        const SessionScript script = SessionScript::parse(text);
        if (script.error()) {
            complain(shownName + ":" + std::to_string(script.error()->line) + ": " + script.error()->what);
            return exitUsage;
        }
        session.run(script);
    }

    for (const Failure& failure : session.reports())
        complain(failure.text());

    // Each output is made and written on its own, so that one that fails
    // leaves the others written.
    bool written = true;
    // With no output asked for, the log goes to standard output; with only a PNG or SVG asked for,
    // no log is written.
    const bool anyOutput = line->logFile() || line->pngFile() || line->svgFile();
    const auto write = [&](const std::optional<std::string>& name, const std::function<std::string()>& make) {
        if (!name)
            return;
        std::string contents;
        try {
            contents = make();
        } catch (const std::exception& error) {
            complain("cannot write " + *name + ": " + error.what());
            written = false;
            return;
        }
        // writeOutput comes first so that && cannot skip it after an earlier output failed.
        written = writeOutput(*name, contents) && written;
    };
    const RecordingRaster& drawing = session.drawing();
    write(anyOutput ? line->logFile() : std::optional<std::string>("-"), [&] { return logText(session.log()); });
    write(line->pngFile(), [&] { return PngEncoder::encode(drawing.raster()); });
    write(line->svgFile(), [&] { return SvgEncoder::encode(drawing.width(), drawing.height(), drawing.operations()); });

    // A lost output outweighs a failed paint: with both, the status is 2, not 1.
    if (!written)
        return exitUsage;
    return session.reports().empty() ? 0 : exitFailedPaint;
}

}  // namespace mirror
