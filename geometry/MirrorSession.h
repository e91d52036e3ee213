#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Canvas.h"
#include "DrawOptions.h"
#include "Failure.h"
#include "Log.h"
#include "MirrorScene.h"
#include "TextLog.h"

namespace mirror {

// The window's event rules, apart from any toolkit: the focal length and the
// three options as the controls hold them, the mirror with its rays, and
// what each user event does to them.
//
// Input only changes state and asks for a repaint; paint() redraws the
// mirror and every ray from that state and rebuilds the log:
//   click(y) -> the ray is stored -> requestRepaint() -> the front end calls
//   paint() when it is idle -> the scene draws into the canvas and the log.
//
// An event that fails returns the Failure the front end shows; what it did
// before the fault stays done. A paint that fails fails again at every
// repaint, so it is reported once, until the user acts (userInput()); so is
// a click that finds no memory, which stores no ray. An exception that
// Failure does not report (a programming error) ends the event unreported.
class MirrorSession {
public:
    // The most text one ray's lines take in the log: 21 lines at most, of
    // fixed text, 32-bit integers and numbers with one or two decimals. A
    // front end that shows the log budgets its memory for a click by it.
    static constexpr std::size_t rayLogBytes = 1024;

    // requestRepaint marks the drawing as invalid; the front end answers with
    // one paint() when its event loop is idle, however often it was asked.
    MirrorSession(Canvas& canvas, Log& log, std::function<void()> requestRepaint = {});
    // With a TextLog, turning "Show calculations" off sets the log's text
    // aside, and turning it back on gives it back instead of rewriting it.
    MirrorSession(Canvas& canvas, TextLog& log, std::function<void()> requestRepaint = {});

    // The focal-length control: its value, or its text as typed.
    void setFocalLength(std::int32_t focalLength) { focal = focalLength; }
    void setFocalText(std::string_view text);
    std::int32_t focalLength() const { return focal; }

    // The option controls; each change asks for a repaint.
    void setShowLines(int itemIndex);
    void setTangent(bool on);
    void setVerbose(bool on);
    // All three at once, with one request.
    void setOptions(const DrawOptions& options);
    const DrawOptions& options() const { return drawOptions; }

    // The decimal separator of the log numbers is the first character of the
    // user's decimal symbol, "." when there is none, it cannot be read, or it
    // is a control character, a digit, a sign (+, -, U+2212) or a blank
    // (a space or a line break of any kind). A new one makes the next paint
    // a full one.
    void setDecimalSymbol(std::string_view symbol);
    const std::string& decimalSeparator() const { return separator; }

    // The window's first showing: an empty ray list with room for 10 rays
    // and the mirror drawn with its log lines. Only the first call acts.
    std::optional<Failure> activate();
    bool activated() const { return isActive; }

    // A click on row y stores the mirror point computed with the model of
    // the last drawing. Without memory for it and its log lines it stores
    // nothing.
    std::optional<Failure> click(std::int32_t y);

    // "New Parabola": an empty log and ray list, and a repaint.
    std::optional<Failure> newParabola();

    // The paint pass with the current focal length and options. It starts
    // with a white brush, as a paint box's canvas starts each paint event
    // with the box's colour.
    std::optional<Failure> paint();

    // Input that reached the window (not its report box: the front end
    // passes only its own window's). A press of a mouse button or a key is
    // the user acting, after which a failing paint is worth reporting again;
    // the presses that a held key repeats are not.
    enum class Input { MousePress, KeyPress, KeyRepeat };
    void userInput(Input input)
    {
        if (input != Input::KeyRepeat)
            userActed();
    }
    // The user acted at one of the controls (a script's events stand for
    // the presses that made them).
    void userActed() { paintFailureReported = false; }

    // A failure of the front end's own work for an event (showing the log,
    // say): reported like a failing paint, once until the user acts.
    std::optional<Failure> reportOnce(std::optional<Failure> failure);

    // The canvas lost its picture (it was resized or cleared): the next paint
    // draws everything.
    void drawingLost() { kept.reset(); }

    const MirrorScene& scene() const { return mirrorScene; }

private:
    MirrorSession(Canvas& canvas, Log& log, TextLog* textLog, std::function<void()> requestRepaint);
    template <typename Step> std::optional<Failure> guarded(Step step);
    void repaint();

    // What the last completed paint drew: while the next paint has the same
    // focal length, options, drawing size and starting pen, and the list has
    // only grown, the picture and the log it left are those of a full pass
    // up to its last ray, so only the new rays need drawing.
    //
    // "Show calculations" changes the log alone, never a pixel: a paint that
    // differs from the kept pass only there (and perhaps in new rays) also
    // keeps the picture, and writes just the log that a full pass would.
    struct KeptPass {
        std::int32_t focal;
        DrawOptions options;
        std::int32_t width;
        std::int32_t height;
        Color startPen;
        std::int32_t rays;
    };
    enum class PassKind { Full, NewRays, Calculations };
    PassKind passKind() const;
    void paintCalculations(const KeptPass& before);

    // The log of a completed pass with "Show calculations" on, set aside when
    // a later pass turned it off: the log of a full pass with pass's focal
    // length, size and options over the first pass.rays rays, with the
    // separator of the time (a new separator drops it).
    struct AsideLog {
        KeptPass pass;
        TextLog::Text text;
    };
    bool asideFits(const KeptPass& pass) const;

    Canvas& canvas;
    Log& log;
    TextLog* textLog;
    MirrorScene mirrorScene;
    std::function<void()> requestRepaint;
    std::int32_t focal = 100;
    DrawOptions drawOptions;
    std::string separator = ".";
    bool isActive = false;
    bool paintFailureReported = false;
    std::optional<KeptPass> kept;
    std::optional<AsideLog> aside;
};

}  // namespace mirror
