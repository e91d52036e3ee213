/*
 * Plays decoded fuzz events into a MirrorSession and checks after each step that its options,
 * rays, log, drawing calls, repaint requests and reported failures are what the rules give. play
 * decodes an event against the current state, apply carries it out and checks it, and endEvent
 * lets the observer look before the recorded calls are dropped. The expected state is kept beside
 * the session: a model per click, the ray capacity, and whether a paint failure has already been
 * reported. Each checked step must set base and zero repaints before it acts, since the checks
 * count from there. Costly steps first ask afford, which keeps one input within its budget.
 */
#include "SessionCheck.h"

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "Color.h"
#include "FocalLengthText.h"

using namespace mirror;

namespace fuzzing {

namespace {

// The one failure message that expectReport accepts, whichever step failed.
const char* const zeroDivide = "Floating point division by zero";

// The coefficients a, b and c are compared byte by byte, so a NaN equals itself and 0.0 differs
// from -0.0. With == a model holding a NaN would never match its own copy.
bool sameModel(const ParabolaModel& p, const ParabolaModel& q)
{
    return p.h == q.h && p.k == q.k && p.focus == q.focus && std::memcmp(&p.a, &q.a, sizeof p.a) == 0
        && std::memcmp(&p.b, &q.b, sizeof p.b) == 0 && std::memcmp(&p.c, &q.c, sizeof p.c) == 0;
}

// The first UTF-8 sequence of the symbol; "." for none, and for a control
// character, a digit, a sign or a blank, which would make the numbers
// ambiguous.
std::string separatorOf(const std::string& symbol)
{
    if (symbol.empty())
        return ".";
    const auto lead = static_cast<unsigned char>(symbol[0]);
    // The lead byte alone gives the length of the sequence: 0xE2 lies in 0xE0 .. 0xEF, so it
    // starts three bytes.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Keeps the payload bits of the lead byte, then takes in six bits from each following byte.
    // For E2 88 92 the mask is 0x3F >> 2 = 0x0F, giving 2, then 0x88, then 0x2212, the minus sign,
    // which counts as ambiguous.
    std::uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(symbol[i]) & 0x3F);
    const bool ambiguous = code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= '0' && code <= '9') || code == '+'
        || code == '-' || code == 0x2212 || code == ' ' || code == 0xA0 || code == 0x1680
        || (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 || code == 0x202F || code == 0x205F
        || code == 0x3000;
    // Only the first character is kept, so a symbol of several characters gives a separator of
    // one.
    return ambiguous ? "." : symbol.substr(0, length);
}

}  // namespace

// The repaint callback captures this, so the object must stay at its address while the session can
// call it.
CheckedSession::CheckedSession(ForwardingCanvas& canvas, Resize resize, const InputLimits& limits, const Budget& budget)
    : canvas(canvas), resizeDrawing(std::move(resize)), limits(limits), budget(budget),
      mirrorSession(canvas, log, [this] { ++repaints; })
{
}

// Built afresh for each event, because the model's k and the drawing's size may have changed since
// the last one.
DecodeContext CheckedSession::context() const { return {scene().model().k, canvas.width(), canvas.height()}; }

void CheckedSession::play(ByteReader& in)
{
    for (int step = 0; step < budget.maxSteps && !in.empty(); ++step) {
        apply(decodeEvent(in, context(), limits));
        endEvent();
    }
    // Every session ends with a paint, as the window does after any input.
    ensureActive();
    // This last paint is not counted against maxPaints, but it still has to fit the work budget.
    if (afford(paintWork()))
        paint();
    endEvent();
}

void CheckedSession::endEvent()
{
    // The observer must run before the clear, since it reads the calls the event recorded.
    if (observe)
        observe();
    canvas.clear();
    // base indexes into the recorded calls, so it must return to 0 once they are gone.
    base = 0;
}

void CheckedSession::apply(const SessionEvent& event)
{
    using Kind = SessionEvent::Kind;
    // Zeroed here so that the cases without a step of their own, such as the options, count only
    // their own requests.
    repaints = 0;
    switch (event.kind) {
    case Kind::Size:
        resize(event.a, event.b);
        break;
    case Kind::FocalValue:
        userActed();
        mirrorSession.setFocalLength(event.a);
        if (mirrorSession.focalLength() != event.a)
            fail("the focal length %d reads back as %d", event.a, mirrorSession.focalLength());
        expectRepaints(0, "a focal length");
        break;
    case Kind::FocalText: {
        userActed();
        mirrorSession.setFocalText(event.text);
        const std::int32_t read = mirrorSession.focalLength();
        // Two checks: the session must agree with focalLengthFromText for every text, and with the
        // decoder's value where the event carries one.
        if (read != focalLengthFromText(event.text))
            fail("the session read a focal text other than the control does");
        if (event.expected && read != *event.expected)
            fail("the focal text \"%s\" reads as %d, not %d", event.text.c_str(), read, *event.expected);
        expectRepaints(0, "a focal text");
        break;
    }
    case Kind::Click:
        userActed();
        ensureActive();
        click(event.a);
        break;
    case Kind::Clicks:
        ensureActive();
        // Each click is a user action of its own. The product is formed in 64 bits, so a stride of
        // 2000000000 gives 4000000000 at i = 2 instead of overflowing 32 bits.
        for (std::int32_t i = 0; i < event.count; ++i) {
            userActed();
            click(wrappedSum(event.first, std::int64_t{event.stride} * i));
        }
        break;
    case Kind::Options: {
        userActed();
        const DrawOptions options{event.a, event.b != 0, event.c != 0};
        mirrorSession.setOptions(options);
        expectOptions(options, "the options");
        expectRepaints(1, "the options");
        break;
    }
    case Kind::ShowLines: {
        userActed();
        // Starts from the current options and changes one field, so the check also proves that the
        // setter left the other two alone.
        DrawOptions options = mirrorSession.options();
        options.showLinesIndex = event.a;
        mirrorSession.setShowLines(event.a);
        expectOptions(options, "the radio group");
        expectRepaints(1, "the radio group");
        break;
    }
    case Kind::Tangent: {
        userActed();
        DrawOptions options = mirrorSession.options();
        options.tangent = event.a != 0;
        mirrorSession.setTangent(options.tangent);
        expectOptions(options, "the tangent box");
        expectRepaints(1, "the tangent box");
        break;
    }
    case Kind::Verbose: {
        userActed();
        DrawOptions options = mirrorSession.options();
        options.verbose = event.a != 0;
        mirrorSession.setVerbose(options.verbose);
        expectOptions(options, "the calculations box");
        expectRepaints(1, "the calculations box");
        break;
    }
    case Kind::New:
        userActed();
        ensureActive();
        newParabola();
        break;
    case Kind::Activate:
        activate();
        break;
    case Kind::Separator:
        setSeparator(event.text);
        break;
    case Kind::KeyPress:
        // A key press goes to the session by userInput instead of userActed, but it too makes the
        // next failing paint report again.
        mirrorSession.userInput(MirrorSession::Input::KeyPress);
        reported = false;
        break;
    case Kind::Draw:
        draw(event);
        break;
    case Kind::Paint:
        ensureActive();
        // The count is tested first, so a paint beyond maxPaints takes nothing from the budget.
        if (paints < budget.maxPaints && afford(paintWork())) {
            ++paints;
            paint();
        }
        break;
    }
}

// A cost above big uses up one of maxBig steps and leaves work alone; any other is added to work.
// With big at 1048576 and work at 8388608, a 2000 x 2000 paint takes a big step, while 601 x 409
// costs 245809 and fits 34 times. A refusal charges nothing, so a cheaper step may still pass
// later.
bool CheckedSession::afford(std::int64_t cost)
{
    if (cost > budget.big) {
        if (bigSteps >= budget.maxBig)
            return false;
        ++bigSteps;
        return true;
    }
    if (work + cost > budget.work)
        return false;
    work += cost;
    return true;
}

std::int64_t CheckedSession::paintWork() const
{
    if (budget.pixels)
        return std::int64_t{canvas.width()} * canvas.height();
    // A row of the curve, and a log line costs about two drawing calls.
    const auto rayWork = static_cast<std::int64_t>(callsPerRay() + 2 * linesPerRay());
    // With all options on a ray makes 8 calls and 19 log lines, so it costs 8 + 2 * 19 = 46. At
    // height 409 with 100 rays the sum is 410 + 4600 = 5010.
    return std::int64_t{canvas.height()} + 1 + scene().rays().count() * rayWork;
}

void CheckedSession::userActed()
{
    // reported mirrors the session's own memory of a shown failure, so the two must be cleared
    // together.
    mirrorSession.userActed();
    reported = false;
}

void CheckedSession::expectRepaints(int expected, const char* what)
{
    if (repaints != expected)
        fail("%s asked for %d repaints, expected %d", what, repaints, expected);
}

void CheckedSession::expectOptions(const DrawOptions& expected, const char* what)
{
    const DrawOptions& o = mirrorSession.options();
    if (o.showLinesIndex != expected.showLinesIndex || o.tangent != expected.tangent || o.verbose != expected.verbose)
        fail("%s left the options %d/%d/%d, expected %d/%d/%d", what, o.showLinesIndex, o.tangent, o.verbose,
             expected.showLinesIndex, expected.tangent, expected.verbose);
}

// Only a division by zero can end an event, and it is shown with the
// window's full stop.
void CheckedSession::expectReport(const std::optional<Failure>& failure, bool failed, const char* what)
{
    if (failure && failure->text() != Failure::fromMessage(zeroDivide).text())
        fail("%s reported \"%s\"", what, failure->c_str());
    // Checked both ways: a failure that was not reported is as wrong as a report without a
    // failure.
    if (failure.has_value() != failed)
        fail("%s %s, and %s reported", what, failed ? "failed" : "completed",
             failure ? "a failure was" : "nothing was");
}

void CheckedSession::resize(std::int32_t width, std::int32_t height)
{
    // With pixels on, a new size is paid for by its area; if refused, the drawing keeps its old
    // size and the session goes on.
    if (budget.pixels && !afford(std::int64_t{width} * height))
        return;
    resizeDrawing(width, height);
    if (canvas.width() != width || canvas.height() != height)
        fail("resize to %dx%d gave %dx%d", width, height, canvas.width(), canvas.height());
}

void CheckedSession::checkRayList() const
{
    const RayList& rays = scene().rays();
    if (rays.count() < 0 || static_cast<std::size_t>(rays.count()) > rays.capacity())
        fail("ray count %d outside 0..capacity %zu", rays.count(), rays.capacity());
    if (rays.capacity() % 10 != 0)
        fail("ray capacity %zu is no multiple of 10", rays.capacity());
    // The capacity is compared with a value that activate and click maintain, so growing too
    // early, too late or by another amount is caught.
    if (rays.capacity() != expectedCapacity)
        fail("ray capacity %zu, expected %zu", rays.capacity(), expectedCapacity);
    if (static_cast<std::size_t>(rays.count()) != clickModels.size())
        fail("ray count %d after %zu clicks", rays.count(), clickModels.size());
}

void CheckedSession::ensureActive()
{
    if (!mirrorSession.activated())
        activate();
}

// The first activation resets the rays to room for 10 and draws the mirror;
// any later one does nothing.
void CheckedSession::activate()
{
    const bool first = !mirrorSession.activated();
    const ParabolaModel before = scene().model();
    const std::string logBefore(log.text());
    // drawn() counts from base, so calls made earlier in the same event do not count towards the
    // activation.
    base = canvas.calls.size();
    repaints = 0;
    const std::optional<Failure> failure = mirrorSession.activate();
    if (!mirrorSession.activated())
        fail("the session is not active after activate()");
    expectRepaints(0, "the activation");
    if (!first) {
        if (failure || drawn() != 0 || log.text() != logBefore)
            fail("a second activation acted");
        return;
    }
    // Both must be reset before checkRayList, which compares the session's rays with them.
    expectedCapacity = 10;
    clickModels.clear();
    checkRayList();
    std::size_t calls = 0;
    std::size_t lines = 0;
    checkMirror(before, calls, lines);
    // A focal length of 0 is the one case in which the activation must fail, and then it must say
    // so.
    expectReport(failure, mirrorSession.focalLength() == 0, "the activation");
    if (drawn() != calls || log.lineCount() != lines)
        fail("the activation made %zu calls and %zu lines, expected %zu and %zu", drawn(), log.lineCount(), calls,
             lines);
}

void CheckedSession::click(std::int32_t y)
{
    // At the limit the click is dropped before the session sees it, so clickModels and the ray
    // count stay equal.
    if (scene().rays().count() >= budget.maxRays)
        return;
    // Taken before the click, to prove the click leaves the model alone and to keep the model this
    // ray was clicked under.
    const ParabolaModel model = scene().model();
    const std::size_t index = clickModels.size();
    base = canvas.calls.size();
    repaints = 0;
    const std::optional<Failure> failure = mirrorSession.click(y);
    expectReport(failure, false, "a click");
    expectRepaints(1, "a click");
    if (drawn() != 0)
        fail("a click drew");
    // Room grows by 10 only when the list is full: the eleventh click has index 10, which meets
    // the capacity of 10 and raises it to 20.
    if (index >= expectedCapacity)
        expectedCapacity += 10;
    clickModels.push_back(model);
    checkRayList();
    if (scene().rays()[index].y != y)
        fail("the click on row %d stored row %d", y, scene().rays()[index].y);
    if (!sameModel(model, scene().model()))
        fail("a click changed the model");
}

void CheckedSession::newParabola()
{
    repaints = 0;
    expectReport(mirrorSession.newParabola(), false, "New Parabola");
    expectRepaints(1, "New Parabola");
    if (log.lineCount() != 0)
        fail("New Parabola left %zu log lines", log.lineCount());
    // The rays go but their room stays: expectedCapacity is not touched, so after eleven clicks
    // checkRayList wants a count of 0 and a capacity of 20.
    clickModels.clear();
    checkRayList();
}

void CheckedSession::setSeparator(const std::string& symbol)
{
    mirrorSession.setDecimalSymbol(symbol);
    if (mirrorSession.decimalSeparator() != separatorOf(symbol))
        fail("the decimal symbol \"%s\" gave the separator \"%s\"", symbol.c_str(),
             mirrorSession.decimalSeparator().c_str());
    expectRepaints(0, "the decimal symbol");
}

// These calls go straight to the canvas, past the session. Pen, brush and moveTo are free, a line
// costs width + height + 1 and a shape the area + 1, so even on an empty drawing they cost 1.
void CheckedSession::draw(const SessionEvent& e)
{
    const std::int64_t area = std::int64_t{canvas.width()} * canvas.height();
    switch (e.op) {
    case SessionEvent::DrawPen:
        canvas.setPenColor(e.color);
        return;
    case SessionEvent::DrawBrush:
        canvas.setBrushColor(e.color);
        return;
    case SessionEvent::DrawMoveTo:
        canvas.moveTo(e.a, e.b);
        return;
    case SessionEvent::DrawLineTo:
        if (afford(std::int64_t{canvas.width()} + canvas.height() + 1))
            canvas.lineTo(e.a, e.b);
        return;
    case SessionEvent::DrawRectangle:
        if (afford(area + 1))
            canvas.rectangle(e.a, e.b, e.c, e.d);
        return;
    default:
        if (afford(area + 1))
            canvas.ellipse(e.a, e.b, e.c, e.d);
        return;
    }
}

// i counts from the start of the current step, not of the recorded list. The bound is checked
// first, so a missing call is reported instead of read.
const CanvasCall& CheckedSession::call(std::size_t i) const
{
    if (i >= drawn())
        fail("drawing call %zu missing, only %zu made", i, drawn());
    return canvas.calls[base + i];
}

void CheckedSession::expectCall(std::size_t i, CanvasCall::Kind kind, std::int32_t x, std::int32_t y,
                                const char* what) const
{
    const CanvasCall& c = call(i);
    if (c.kind != kind || c.x1 != x || c.y1 != y)
        fail("%s: drawing call %zu is %s %d,%d, expected %s %d,%d", what, i, CanvasCall::kindName(c.kind), c.x1, c.y1,
             CanvasCall::kindName(kind), x, y);
}

std::size_t CheckedSession::callsPerRay() const
{
    const DrawOptions& options = mirrorSession.options();
    // With tangent and lines on, a ray makes 2 + 4 + 2 = 8 calls. paintWork and paint both rely on
    // this count.
    return 2 + (options.tangent ? 4 : 0) + (options.showLinesIndex > 0 ? 2 : 0);
}

std::size_t CheckedSession::linesPerRay() const
{
    const DrawOptions& options = mirrorSession.options();
    if (!options.verbose)
        return 0;
    // Nothing is logged unless verbose is on; with all options on a ray takes 2 + 10 + 7 = 19
    // lines.
    return 2 + (options.tangent ? 10 : 0) + (options.showLinesIndex > 0 ? 7 : 0);
}

void CheckedSession::paint()
{
    // The model and size are taken before the pass, so the checks can compare what it did with
    // where it started.
    const ParabolaModel before = scene().model();
    const std::int32_t width = canvas.width();
    const std::int32_t height = canvas.height();
    base = canvas.calls.size();
    repaints = 0;
    // The checks below read a full pass; that a pass over only new clicks
    // draws just their rays and equals a full one is IncrementalPaintTest's.
    mirrorSession.drawingLost();
    const std::optional<Failure> failure = mirrorSession.paint();
    if (canvas.width() != width || canvas.height() != height)
        fail("the pass resized the drawing");
    expectRepaints(0, "a paint");

    std::size_t calls = 0;
    std::size_t lines = 0;
    checkMirror(before, calls, lines);
    checkRayList();
    // Stays true for a focal length of 0, where the mirror itself fails and no ray is checked.
    bool failed = true;
    if (mirrorSession.focalLength() != 0) {
        const std::size_t allCalls = calls + static_cast<std::size_t>(scene().rays().count()) * callsPerRay();
        // A failure that was already reported comes back empty, so the number of calls decides as
        // well: fewer or more than a full pass makes means that the pass failed.
        failed = failure.has_value() || drawn() != allCalls;
        if (failed)
            checkFailedRay(calls, lines);
        else
            checkCompletedRays(calls, lines);
    }
    // A failing pass is reported once until the user acts again.
    expectReport(failure, failed && !reported, "a paint");
    // Stays set over later paints until userActed or a key press clears it, so a second failing
    // paint in a row must report nothing.
    reported = reported || failed;
}

}  // namespace fuzzing
