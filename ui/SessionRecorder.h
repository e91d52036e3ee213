#pragma once

#include <QFile>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "Canvas.h"
#include "DrawOptions.h"
#include "SessionScript.h"

// Writes down every event that the window hands to its MirrorSession, one
// line each in the SessionScript format, so that tovanel-render --script
// replays the session to the window's log. The drawing's size and the focal
// length are written before an activation or a paint whenever they differ
// from the last ones written.
//
// It records only when the environment variable TOVANEL_SESSION_RECORD names
// a file: the file is created or truncated, with mode 0600, and each event
// goes to it at once, unbuffered, so that it holds every event up to the
// last one however the program ends. Nothing else reads or writes it.
class SessionRecorder {
public:
    // Records to the file that TOVANEL_SESSION_RECORD names, if any.
    SessionRecorder();
    // Records to the file; an empty path records nothing.
    explicit SessionRecorder(const QString& path);

    bool recording() const { return file.isOpen(); }

    void activate(std::int32_t focal, const mirror::Canvas& canvas);
    void paint(std::int32_t focal, const mirror::Canvas& canvas);
    void click(std::int32_t row);
    void newParabola();
    void options(const mirror::DrawOptions& options);
    void separator(const std::string& separator);

private:
    void drawingState(std::int32_t focal, const mirror::Canvas& canvas);
    bool write(const mirror::ScriptEvent& event);

    QFile file;
    std::optional<std::pair<std::int32_t, std::int32_t>> size;
    std::optional<std::int32_t> focalLength;
};
