/*
 * Writes session events as lines of text to a file that stays open for the recorder's life. The
 * public methods build events and pass them to write(), which formats and stores them. Activations
 * and paints go through drawingState() first, which remembers the last size and focal length
 * written and adds lines only for changes. The open file is the only on/off switch: once it is
 * closed, every later event is dropped quietly.
 */
#include "SessionRecorder.h"

#include <QtGlobal>
#include <cstdio>

namespace {

using Kind = mirror::ScriptEvent::Kind;

mirror::ScriptEvent event(Kind kind, std::int32_t first = 0, std::int32_t second = 0, std::string text = {})
{
    mirror::ScriptEvent e;
    e.kind = kind;
    e.first = first;
    e.second = second;
    e.text = std::move(text);
    return e;
}

}  // namespace

SessionRecorder::SessionRecorder() : SessionRecorder(qEnvironmentVariable("TOVANEL_SESSION_RECORD")) { }

SessionRecorder::SessionRecorder(const QString& path)
{
    if (path.isEmpty())
        return;
    file.setFileName(path);
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A file that was there keeps its mode through open(): it is set too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered, owner)
        || !file.setPermissions(owner)) {
        // The error text is read before close(), which can reset it.
        std::fprintf(stderr, "tovanel: cannot record the session to %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        file.close();
    }
}

void SessionRecorder::activate(std::int32_t focal, const mirror::Canvas& canvas)
{
    drawingState(focal, canvas);
    write(event(Kind::Activate));
}

void SessionRecorder::paint(std::int32_t focal, const mirror::Canvas& canvas)
{
    drawingState(focal, canvas);
    write(event(Kind::Paint));
}

void SessionRecorder::click(std::int32_t row) { write(event(Kind::Click, row)); }

void SessionRecorder::newParabola() { write(event(Kind::New)); }

void SessionRecorder::options(const mirror::DrawOptions& options)
{
    // All three options are written at each call, changed or not, the two flags as 1 or 0.
    write(event(Kind::Tangent, options.tangent ? 1 : 0));
    write(event(Kind::Calculations, options.verbose ? 1 : 0));
    write(event(Kind::Lines, options.showLinesIndex));
}

void SessionRecorder::separator(const std::string& separator) { write(event(Kind::Separator, 0, 0, separator)); }

void SessionRecorder::drawingState(std::int32_t focal, const mirror::Canvas& canvas)
{
    const std::pair<std::int32_t, std::int32_t> drawn{canvas.width(), canvas.height()};
    // The size is remembered only once its line is written, so one that failed or became a comment
    // is tried again at the next activation or paint. After 640 by 480 is stored, the same size
    // writes nothing.
    if (size != drawn && write(event(Kind::Size, drawn.first, drawn.second)))
        size = drawn;
    // The focal length travels as decimal text, not in the event's number fields.
    if (focalLength != focal && write(event(Kind::Focal, 0, 0, std::to_string(focal))))
        focalLength = focal;
}

// An event that no script line holds is written as a comment, so that the
// replay's difference from the window has its cause in the file.
bool SessionRecorder::write(const mirror::ScriptEvent& event)
{
    if (!file.isOpen())
        return false;
    const std::optional<std::string> line = mirror::SessionScript::format(event);
    std::string text = line ? *line : "# an event of kind " + std::to_string(int(event.kind)) + " that no line holds";
    text += '\n';
    // A partly written line counts as a failure too. Closing the file stops the recording, so the
    // message appears once.
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        std::fprintf(stderr, "tovanel: recording the session stopped: %s\n", qPrintable(file.errorString()));
        file.close();
        return false;
    }
    return line.has_value();
}
