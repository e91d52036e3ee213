#include "MirrorSession.h"

#include <cstddef>
#include <utility>

#include "FocalLengthText.h"
#include "Utf8.h"

namespace mirror {

MirrorSession::MirrorSession(Canvas& drawing, Log& calculations, std::function<void()> onRepaintRequest)
    : canvas(drawing), log(calculations), mirrorScene(drawing, calculations),
      requestRepaint(std::move(onRepaintRequest))
{
}

void MirrorSession::setFocalText(std::string_view text) { focal = focalLengthFromText(text); }

void MirrorSession::setShowLines(int itemIndex)
{
    drawOptions.showLinesIndex = itemIndex;
    repaint();
}

void MirrorSession::setTangent(bool on)
{
    drawOptions.tangent = on;
    repaint();
}

void MirrorSession::setVerbose(bool on)
{
    drawOptions.verbose = on;
    repaint();
}

void MirrorSession::setOptions(const DrawOptions& options)
{
    drawOptions = options;
    repaint();
}

void MirrorSession::setDecimalSymbol(std::string_view symbol)
{
    // A symbol that does not start with a readable character, or starts
    // with a control character that would break the log's lines, reads as
    // none.
    const std::size_t length = utf8::firstCharacterLength(symbol);
    const bool control = length == 1 && (static_cast<unsigned char>(symbol[0]) < 0x20 || symbol[0] == 0x7F);
    separator = length == 0 || control ? std::string(".") : std::string(symbol.data(), length);
    mirrorScene.setDecimalSeparator(separator);
}

// An error ends the step where it occurred; the work done before it stays.
// Which errors are reported, and how, is Failure's rule.
template <typename Step> std::optional<Failure> MirrorSession::guarded(Step step)
{
    try {
        step();
    } catch (...) {
        return Failure::fromCurrentException();
    }
    return std::nullopt;
}

std::optional<Failure> MirrorSession::reportOnce(std::optional<Failure> failure)
{
    if (!failure || paintFailureReported)
        return std::nullopt;
    paintFailureReported = true;
    return failure;
}

void MirrorSession::repaint()
{
    if (requestRepaint)
        requestRepaint();
}

// No repaint is asked for: the first paint follows the showing anyway.
std::optional<Failure> MirrorSession::activate()
{
    if (isActive)
        return std::nullopt;
    isActive = true;
    kept.reset();
    return guarded([this] {
        mirrorScene.resetRays();
        mirrorScene.DrawParabola(focal, drawOptions.verbose);
    });
}

namespace {

// A ray's lines in the log take under 1 KB: 21 lines at most, of fixed
// text, 32-bit integers and numbers with one or two decimals.
constexpr std::size_t rayLogRoom = 2048;

}  // namespace

// The room in the log for the lines of this ray and of those stored since the
// last completed paint comes first, and the repaint is asked for before the
// ray is stored: a click that finds no memory stores no ray, and the paint
// after the clicks that stored theirs needs no memory for their lines.
std::optional<Failure> MirrorSession::click(std::int32_t y)
{
    return reportOnce(guarded([this, y] {
        const std::int32_t rays = mirrorScene.rays().count();
        const std::int32_t unpainted = kept ? rays - kept->rays : 0;
        log.reserve((static_cast<std::size_t>(unpainted) + 1) * rayLogRoom);
        repaint();
        mirrorScene.addRay(y);
    }));
}

std::optional<Failure> MirrorSession::newParabola()
{
    kept.reset();
    return guarded([this] {
        log.clear();
        mirrorScene.clearRays();
        repaint();
    });
}

bool MirrorSession::onlyNewRaysSinceKept() const
{
    return kept && kept->focal == focal && kept->options == drawOptions && kept->width == canvas.width()
        && kept->height == canvas.height() && kept->startPen == canvas.penColor()
        && kept->rays < mirrorScene.rays().count();
}

// A failed pass leaves its pen for the next one, which then draws the mirror
// in it: after a failure the next pass is always a full one.
std::optional<Failure> MirrorSession::paint()
{
    const bool incremental = onlyNewRaysSinceKept();
    const Color startPen = incremental ? kept->startPen : canvas.penColor();
    const std::int32_t first = incremental ? kept->rays : 0;
    kept.reset();
    std::optional<Failure> failure = guarded([this, incremental, first] {
        if (incremental)
            mirrorScene.paintRaysFrom(first, drawOptions);
        else
            mirrorScene.paint(focal, drawOptions);
    });
    if (!failure)
        kept = KeptPass{focal, drawOptions, canvas.width(), canvas.height(), startPen, mirrorScene.rays().count()};
    if (!failure || paintFailureReported)
        return std::nullopt;
    paintFailureReported = true;
    return failure;
}

}  // namespace mirror
