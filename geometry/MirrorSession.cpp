#include "MirrorSession.h"

#include <cstddef>
#include <new>
#include <utility>

#include "BlankCanvas.h"
#include "FloatErrors.h"
#include "FocalLengthText.h"
#include "Utf8.h"

namespace mirror {

MirrorSession::MirrorSession(Canvas& drawing, Log& calculations, std::function<void()> onRepaintRequest)
    : MirrorSession(drawing, calculations, nullptr, std::move(onRepaintRequest))
{
}

MirrorSession::MirrorSession(Canvas& drawing, TextLog& calculations, std::function<void()> onRepaintRequest)
    : MirrorSession(drawing, calculations, &calculations, std::move(onRepaintRequest))
{
}

MirrorSession::MirrorSession(Canvas& drawing, Log& calculations, TextLog* text, std::function<void()> onRepaintRequest)
    : canvas(drawing), log(calculations), textLog(text), mirrorScene(drawing, calculations),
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

namespace {

// The code point of a well-formed UTF-8 character of `length` bytes.
char32_t codePoint(std::string_view character, std::size_t length)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
    if (length == 1)
        return byte(0);
    char32_t value = byte(0) & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i)
        value = value << 6 | (byte(i) & 0x3F);
    return value;
}

// A separator that would split a log line (a control character, a line or
// paragraph separator) or blur a number's bounds (a digit, a sign, a blank).
bool confusable(char32_t c)
{
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool digitOrSign = (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'\u2212';
    const bool blank = c == U' ' || c == U'\u00A0' || c == U'\u1680' || (c >= U'\u2000' && c <= U'\u200A')
        || c == U'\u2028' || c == U'\u2029' || c == U'\u202F' || c == U'\u205F' || c == U'\u3000';
    return control || digitOrSign || blank;
}

}  // namespace

void MirrorSession::setDecimalSymbol(std::string_view symbol)
{
    // One rule for every front end: what cannot be read, or cannot stand
    // between a number's digits unmistakably, reads as ".".
    const std::size_t length = utf8::firstCharacterLength(symbol);
    std::string read =
        length == 0 || confusable(codePoint(symbol, length)) ? std::string(".") : std::string(symbol.data(), length);
    if (read == separator)
        return;
    // Every number of a log kept or set aside is written with the old one.
    separator = std::move(read);
    mirrorScene.setDecimalSeparator(separator);
    kept.reset();
    aside.reset();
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
    aside.reset();
    return guarded([this] {
        mirrorScene.resetRays();
        mirrorScene.DrawParabola(focal, drawOptions.verbose);
    });
}

namespace {

// Each line is written into room for its longest form (48 bytes a number,
// LogFormatter::longestLineOf), a few hundred bytes that the last line of a
// ray asks for beyond what the lines keep: twice a ray's lines holds both.
constexpr std::size_t rayLogRoom = 2 * MirrorSession::rayLogBytes;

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
    aside.reset();
    return guarded([this] {
        log.clear();
        mirrorScene.clearRays();
        repaint();
    });
}

MirrorSession::PassKind MirrorSession::passKind() const
{
    if (!kept || kept->focal != focal || kept->width != canvas.width() || kept->height != canvas.height()
        || kept->startPen != canvas.penColor() || kept->rays > mirrorScene.rays().count()
        || kept->options.showLinesIndex != drawOptions.showLinesIndex || kept->options.tangent != drawOptions.tangent)
        return PassKind::Full;
    if (kept->options.verbose != drawOptions.verbose)
        return PassKind::Calculations;
    return kept->rays < mirrorScene.rays().count() ? PassKind::NewRays : PassKind::Full;
}

bool MirrorSession::asideFits(const KeptPass& pass) const
{
    const KeptPass& was = aside->pass;
    return was.focal == pass.focal && was.width == pass.width && was.height == pass.height
        && was.options.showLinesIndex == pass.options.showLinesIndex && was.options.tangent == pass.options.tangent
        && was.rays <= pass.rays;
}

// Only "Show calculations" changed since the pass `before`: its picture gets
// just the new rays. Off, a pass logs nothing, so the log is only emptied;
// on, the log is the one set aside if it fits, extended by the rays drawn
// since without their lines, or else written by a pass without pixels.
void MirrorSession::paintCalculations(const KeptPass& before)
{
    if (!drawOptions.verbose) {
        if (textLog)
            aside = AsideLog{before, textLog->takeText()};
        else
            log.clear();
    } else {
        BlankCanvas standIn(canvas);
        try {
            if (aside && asideFits(before)) {
                const std::int32_t from = aside->pass.rays;
                textLog->restoreText(std::move(aside->text));
                aside.reset();
                mirrorScene.logRays(standIn, from, before.rays, drawOptions);
            } else {
                aside.reset();
                mirrorScene.logPass(standIn, focal, drawOptions, before.rays);
            }
        } catch (const FloatError&) {
            // The steps that only feed the log take arctangents of finite
            // slopes and cannot fault; should one, the full pass shows the
            // fault where it occurs.
            mirrorScene.paint(focal, drawOptions);
            return;
        } catch (const std::bad_alloc&) {
            // The stand-in drew nothing: the picture is still the kept one,
            // and the next paint tries the log again instead of redrawing
            // as far as the memory lasts.
            kept = before;
            throw;
        }
    }
    mirrorScene.paintRaysFrom(before.rays, drawOptions);
}

// A failed pass leaves its pen for the next one, which then draws the mirror
// in it: after a failure the next pass is always a full one.
std::optional<Failure> MirrorSession::paint()
{
    canvas.setBrushColor(clWhite);
    const PassKind kind = passKind();
    const Color startPen = kind == PassKind::Full ? canvas.penColor() : kept->startPen;
    const std::int32_t first = kind == PassKind::Full ? 0 : kept->rays;
    const std::optional<KeptPass> before = std::exchange(kept, std::nullopt);
    // The log is about to hold the calculations again: the text set aside
    // would double its memory.
    if (drawOptions.verbose && kind != PassKind::Calculations)
        aside.reset();
    std::optional<Failure> failure = guarded([this, kind, first, &before] {
        switch (kind) {
        case PassKind::Full:
            mirrorScene.paint(focal, drawOptions);
            break;
        case PassKind::NewRays:
            mirrorScene.paintRaysFrom(first, drawOptions);
            break;
        case PassKind::Calculations:
            paintCalculations(*before);
            break;
        }
    });
    if (!failure)
        kept = KeptPass{focal, drawOptions, canvas.width(), canvas.height(), startPen, mirrorScene.rays().count()};
    return reportOnce(std::move(failure));
}

}  // namespace mirror
