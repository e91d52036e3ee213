#include "MirrorSession.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "FocalLengthText.h"

namespace mirror {

namespace {

// The length of the UTF-8 sequence that starts with this byte; a stray
// continuation byte counts as one.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

}  // namespace

MirrorSession::MirrorSession(Canvas& drawing, Log& calculations, std::function<void()> onRepaintRequest)
    : canvas(drawing), log(calculations), mirrorScene(drawing, calculations), requestRepaint(std::move(onRepaintRequest))
{
}

void MirrorSession::setFocalText(std::string_view text)
{
    focal = focalLengthFromText(text);
}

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
    const std::size_t length = symbol.empty() ? 0 : sequenceLength(static_cast<unsigned char>(symbol.front()));
    separator = length == 0 ? std::string(".") : std::string(symbol.data(), std::min(length, symbol.size()));
    mirrorScene.setDecimalSeparator(separator);
}

// An error ends the step where it occurred; the work done before it stays.
template <typename Step>
std::optional<Failure> MirrorSession::guarded(Step step)
{
    try {
        step();
    } catch (const std::exception& error) {
        return Failure::fromMessage(error.what());
    }
    return std::nullopt;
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

std::optional<Failure> MirrorSession::click(std::int32_t y)
{
    return guarded([this, y] {
        mirrorScene.addRay(y);
        repaint();
    });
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
