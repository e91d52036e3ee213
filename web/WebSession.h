#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LogLines.h"
#include "MirrorSession.h"
#include "RasterCanvas.h"
#include "TextLog.h"

// The page's session: the window's event rules over a raster the size of the
// drawing and a log kept as one text, in the form a browser takes them.
//
// Each event returns whether it failed; the text to report is then
// failureText(). A repaint that an event asks for is only noted: the page
// asks takeRepaintRequest() after each event and paints in its next frame,
// once however often it was asked.
class WebSession {
public:
    WebSession(std::int32_t width, std::int32_t height);

    bool activate();
    bool click(std::int32_t y);
    bool newParabola();
    // The paint pass; the picture is then ready in rgba() whether or not it
    // failed, with what was drawn before the fault.
    bool paint();

    void setFocalText(std::string_view text) { session.setFocalText(text); }
    std::int32_t focalLength() const { return session.focalLength(); }
    void setShowLines(int itemIndex) { session.setShowLines(itemIndex); }
    void setTangent(bool on) { session.setTangent(on); }
    void setVerbose(bool on) { session.setVerbose(on); }
    void setDecimalSymbol(std::string_view symbol) { session.setDecimalSymbol(symbol); }
    const std::string& decimalSeparator() const { return session.decimalSeparator(); }
    void userInput(mirror::MirrorSession::Input input) { session.userInput(input); }

    bool takeRepaintRequest();
    // The text of the last event's failure, "" when it had none.
    const char* failureText() const { return failure ? failure->c_str() : ""; }
    std::string_view logText() const { return log.text(); }
    // Counts the log's clears: while it stays the same the log only grows at
    // its end, and a view holding its first n bytes needs only the rest.
    std::uint64_t logGeneration() const { return log.generation(); }
    // The log's lines, for a view that shows only some of them.
    LogLines& logLines() { return lines; }

    // What the last paint drew: the model's focal length and the rays.
    std::int32_t drawnFocalLength() const { return session.scene().model().focus; }
    std::int32_t rayCount() const { return session.scene().rays().count(); }

    // The raster as the browser's ImageData holds it: R, G, B, A bytes.
    const std::uint8_t* rgba() const { return rgbaPixels.data(); }
    std::int32_t width() const { return raster.width(); }
    std::int32_t height() const { return raster.height(); }

private:
    bool failed(std::optional<mirror::Failure> result);
    void copyPixels();

    mirror::RasterCanvas raster;
    mirror::TextLog log;
    LogLines lines;
    mirror::MirrorSession session;
    bool repaintRequested = false;
    // Kept whole: a shortage of memory is reported without copying its text.
    std::optional<mirror::Failure> failure;
    std::vector<std::uint8_t> rgbaPixels;
};
