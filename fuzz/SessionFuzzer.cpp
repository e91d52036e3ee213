// libFuzzer target: the input bytes are a session of the mirror window
// (drawing sizes, focal lengths, clicks, option changes, "New Parabola",
// paints) played against the core, with the core's promises checked after
// every step. A broken promise prints what was seen and aborts.

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Canvas.h"
#include "Color.h"
#include "DrawOptions.h"
#include "FloatErrors.h"
#include "MirrorScene.h"
#include "ParabolaModel.h"
#include "RasterCanvas.h"
#include "TextLog.h"

using namespace mirror;

namespace {

// Prints the broken promise and aborts, which libFuzzer records as a crash together with the
// input. The format attribute lets the compiler check the arguments against the text, and noreturn
// lets callers such as run end in it without a return value.
[[noreturn]] __attribute__((format(printf, 1, 2))) void fail(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::fputs("session check failed: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

// Per-input work stays bounded so that the fuzzer keeps its pace.
// Filling and checking pixels is what costs: the pixels of every resize and
// paint count against a budget, except for one resize and one paint of a
// drawing bigger than bigArea (up to 10000 x 10000).
constexpr int maxSteps = 256;
// Counts the paint and drawParabola events together. The first drawing and the last paint of a
// session are not counted.
constexpr int maxPaints = 16;
constexpr std::int32_t maxRays = 200;
// Areas above this are big steps; exactly 1024 x 1024 is still ordinary and charged to
// pixelBudget.
constexpr std::int64_t bigArea = std::int64_t{1} << 20;
// Room for 16 ordinary steps of the largest area, or for 68 of the starting 601 x 409 pixels.
constexpr std::int64_t pixelBudget = std::int64_t{1} << 24;
// Resizes and paints share this count: after a resize to 10000 x 10000 one big paint is left, and
// a second one is skipped.
constexpr int maxBigSteps = 2;
constexpr std::int32_t maxSide = 10000;

// Reads the input from the front; past its end every read gives 0.
class ByteReader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    ByteReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool empty() const { return pos >= size; }

    std::uint8_t u8() { return pos < size ? data[pos++] : 0; }

    std::uint16_t u16()
    {
        // The low byte is read in a statement of its own because C++ does not fix the order in
        // which the operands of | are evaluated. Bytes 34 12 give 0x1234; with a single byte 05
        // left the result is 5.
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | (u8() << 8));
    }

    std::uint32_t u32()
    {
        const std::uint32_t low = u16();
        // The upper half is widened to unsigned before the shift, since a promoted int could
        // overflow in its sign bit.
        return low | (std::uint32_t{u16()} << 16);
    }

    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

// One recorded drawing call. Moves and lines have one point and leave x2 and y2 at 0; pen is the
// colour in force when the call was made.
struct Call {
    enum Kind { Rectangle, Ellipse, MoveTo, LineTo } kind;
    std::int32_t x1, y1, x2, y2;
    Color pen;
};

const char* kindName(Call::Kind kind)
{
    switch (kind) {
    case Call::Rectangle: return "rectangle";
    case Call::Ellipse: return "ellipse";
    case Call::MoveTo: return "moveTo";
    case Call::LineTo: return "lineTo";
    }
    return "?";
}

// Draws into a RasterCanvas and records every drawing call with the pen in
// force, so that the checks can read what was drawn where.
class TracingCanvas final : public Canvas {
public:
    explicit TracingCanvas(RasterCanvas& target) : target(target) {}

    // Grows until drawParabola or paint clears it, so the indices used by the checks count from
    // the start of the latest pass.
    std::vector<Call> calls;

    std::int32_t width() const override { return target.width(); }
    std::int32_t height() const override { return target.height(); }
    // Colour changes are passed on but not recorded; a pen colour shows in the next drawing call,
    // and a brush colour not at all.
    void setPenColor(Color color) override { target.setPenColor(color); }
    Color penColor() const override { return target.penColor(); }
    void setBrushColor(Color color) override { target.setBrushColor(color); }
    Color brushColor() const override { return target.brushColor(); }
    Point penPos() const override { return target.penPos(); }

    void rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override
    {
        // The call is recorded before it is carried out, here and in the other drawing methods, so
        // a call that throws is still in the record.
        calls.push_back({Call::Rectangle, l, t, r, b, target.penColor()});
        target.rectangle(l, t, r, b);
    }
    void ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override
    {
        calls.push_back({Call::Ellipse, l, t, r, b, target.penColor()});
        target.ellipse(l, t, r, b);
    }
    void moveTo(std::int32_t x, std::int32_t y) override
    {
        calls.push_back({Call::MoveTo, x, y, 0, 0, target.penColor()});
        target.moveTo(x, y);
    }
    void lineTo(std::int32_t x, std::int32_t y) override
    {
        calls.push_back({Call::LineTo, x, y, 0, 0, target.penColor()});
        target.lineTo(x, y);
    }

private:
    RasterCanvas& target;
};

// How a step ended: normally, or with one of the floating-point errors that run lets through.
enum class Outcome { Completed, ZeroDivide, InvalidOp, Overflow };

const char* outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Completed: return "completed";
    case Outcome::ZeroDivide: return "EZeroDivide";
    case Outcome::InvalidOp: return "EInvalidOp";
    case Outcome::Overflow: return "EOverflow";
    }
    return "?";
}

void expectMessage(const FloatError& error, const char* message)
{
    if (std::strcmp(error.what(), message) != 0)
        fail("%s carries the message \"%s\" instead of \"%s\"", typeid(error).name(), error.what(), message);
}

// Only the three floating-point errors may escape, each with its message.
template <typename Step>
Outcome run(Step&& step)
{
    try {
        step();
        return Outcome::Completed;
    } catch (const FloatError& error) {
        // typeid of the reference gives the dynamic type, so the match is exact: a class derived
        // from one of the three errors falls through to fail.
        if (typeid(error) == typeid(EZeroDivide)) {
            expectMessage(error, "Floating point division by zero");
            return Outcome::ZeroDivide;
        }
        if (typeid(error) == typeid(EInvalidOp)) {
            expectMessage(error, "Invalid floating point operation");
            return Outcome::InvalidOp;
        }
        if (typeid(error) == typeid(EOverflow)) {
            expectMessage(error, "Floating point overflow");
            return Outcome::Overflow;
        }
        fail("a FloatError of unknown type %s escaped: %s", typeid(error).name(), error.what());
    } catch (const std::exception& error) {
        fail("%s escaped: %s", typeid(error).name(), error.what());
    } catch (...) {
        fail("an exception that is no std::exception escaped");
    }
}

bool sameModel(const ParabolaModel& p, const ParabolaModel& q)
{
    return p.h == q.h && p.k == q.k && p.focus == q.focus && std::memcmp(&p.a, &q.a, sizeof p.a) == 0 &&
           std::memcmp(&p.b, &q.b, sizeof p.b) == 0 && std::memcmp(&p.c, &q.c, sizeof p.c) == 0;
}

// GCC takes an attribute after the parameter list in a declaration but not in a definition, hence
// the separate declaration.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    // vsnprintf cuts a longer text at 255 characters and still ends it with a zero. The expected
    // log lines built here hold a few integers and stay well below that.
    char buffer[256];
    std::va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

// Adds in 64 bits and keeps the low 32, so that expected values wrap without signed overflow:
// 2147483647 + 1 gives -2147483648. The sum itself must fit 64 bits.
std::int32_t wrappedSum(std::int64_t x, std::int64_t y)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(x + y)));
}

// Plays one input against a MirrorScene and keeps the state it ought to have. Changes of focal
// length or options stay in this class until drawParabola or paint passes them to the scene;
// clicks reach the scene at once, and clickModels and expectedCapacity follow along.
class Session {
public:
    Session() : canvas(raster), scene(canvas, log) {}

    void play(ByteReader& in);

private:
    std::int32_t row(ByteReader& in) const;
    std::int32_t focalLength(ByteReader& in) const;
    void resize(ByteReader& in);
    void click(std::int32_t y);
    void newParabola();
    void resetRays();
    void drawParabola();
    void paint();

    bool afford(std::int64_t area);
    // The paint limit is tested first, so a paint refused for its number is not charged to the
    // pixel budget.
    bool affordPaint() { return paints < maxPaints && afford(std::int64_t{raster.width()} * raster.height()); }
    void checkRayList() const;
    void checkPixels() const;
    // Checks the mirror drawn and logged by the last DrawParabola and sets
    // calls and lines to the number of drawing calls and log lines it made.
    void checkMirror(const ParabolaModel& before, Outcome outcome, bool verbose, std::size_t& calls,
                     std::size_t& lines) const;
    void checkCompletedRays(std::size_t calls, std::size_t lines) const;
    void checkFailedRay(Outcome outcome, std::size_t calls, std::size_t lines) const;
    std::size_t callsPerRay() const;
    std::size_t linesPerRay() const;
    const Call& call(std::size_t i) const;
    void expectCall(std::size_t i, Call::Kind kind, std::int32_t x, std::int32_t y, const char* what) const;

    // Members are built in the order of declaration: canvas refers to raster, and the scene's
    // constructor receives canvas and log, so scene must stay behind them.
    RasterCanvas raster{601, 409};
    TracingCanvas canvas;
    TextLog log;
    MirrorScene scene;

    // The focal length for the next drawing; the scene's model keeps the previous one until then.
    std::int32_t spinValue = 100;
    DrawOptions options;
    // The model each stored ray was clicked with, by index.
    std::vector<ParabolaModel> clickModels;
    // The room the ray list must have, 0 until resetRays makes it 10. It grows in click and
    // outlasts newParabola.
    std::size_t expectedCapacity = 0;
    int paints = 0;
    int bigSteps = 0;
    std::int64_t pixelWork = 0;
};

// Picks a clicked row in one of five ways, so that short inputs already reach the axis, the edges
// and the ends of the 32-bit range. k comes from the last drawing and can differ from half the
// present height after a resize.
std::int32_t Session::row(ByteReader& in) const
{
    const std::int32_t k = scene.model().k;
    switch (in.u8() % 5) {
    case 0: return in.i32();
    case 1: return wrappedSum(k, static_cast<std::int8_t>(in.u8()));  // next to the axis
    // Gives 0 to height inclusive, so the first row below the drawing is among them: for height
    // 409 the range is 0 to 409.
    case 2: return static_cast<std::int32_t>(in.u16() % (std::uint32_t(raster.height()) + 1));
    case 3: return static_cast<std::int16_t>(in.u16());
    default: {
        // k is the axis row, the one where the normal can divide by zero.
        const std::int32_t special[] = {INT_MIN, INT_MAX, -1, 0, k, wrappedSum(k, k), raster.height()};
        return special[in.u8() % (sizeof special / sizeof special[0])];
    }
    }
}

// Picks a focal length from the full 32-bit range, the 16-bit range, a list of special values or
// the powers of two.
std::int32_t Session::focalLength(ByteReader& in) const
{
    switch (in.u8() % 4) {
    case 0: return in.i32();
    case 1: return static_cast<std::int16_t>(in.u16());
    case 2: {
        // The large values lie around the point where 4 * focus leaves 32 bits: 4 * 536870911 =
        // 2147483644 fits, 4 * 536870912 = 2147483648 does not, and 4 * -536870912 just fits.
        const std::int32_t special[] = {0,         1,          -1,      2,       64,      100,    -100,
                                        536870911, 536870912, -536870912, INT_MAX, INT_MIN, 100000, -100000};
        return special[in.u8() % (sizeof special / sizeof special[0])];
    }
    default: {
        // +-2^n; 2^31 itself is out of range and becomes 2^31 - 1.
        const std::uint8_t bits = in.u8();
        // The low five bits are the exponent and the top bit the sign, so 0x06 gives 64 and 0x86
        // gives -64.
        const std::int64_t power = std::int64_t{1} << (bits % 32);
        // power >> 31 is 1 for 2^31 and 0 for the smaller powers, so just that one is lowered by
        // 1. -2^31 fits and needs no change.
        return static_cast<std::int32_t>((bits & 0x80) ? -power : power - (power >> 31));
    }
    }
}

// The size is decoded completely before the budget is asked, so a refused resize uses up the same
// bytes as one that is done and later events decode alike.
void Session::resize(ByteReader& in)
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    switch (in.u8() % 4) {
    case 0:
        width = in.u8() % 4;
        height = in.u8() % 4;
        break;
    case 1:
        // At most 1024 x 1024, which is exactly bigArea and therefore no big step.
        width = in.u16() % 1025;
        height = in.u16() % 1025;
        break;
    case 2:
        // Either side up to 10000, the area kept to what a paint does in
        // milliseconds; the full 10000 x 10000 is one of the special sizes.
        width = in.u16() % (maxSide + 1);
        height = in.u16() % (maxSide + 1);
        // The product is taken in 64 bits. Being above bigArea it rules out a width of 0, so the
        // division is defined: 10000 x 10000 becomes 10000 x 104.
        if (std::int64_t{width} * height > bigArea)
            height = static_cast<std::int32_t>(bigArea / width);
        break;
    default: {
        // Empty and tiny surfaces, an odd and an even height around the starting size, and the
        // extremes. 10000 x 10000 is the one entry above bigArea.
        const std::int32_t special[][2] = {{0, 0}, {1, 1}, {2, 1}, {601, 409}, {601, 408}, {maxSide, maxSide},
                                           {1, maxSide}, {maxSide, 1}, {3, 2}};
        const auto& size = special[in.u8() % (sizeof special / sizeof special[0])];
        width = size[0];
        height = size[1];
        break;
    }
    }
    if (!afford(std::int64_t{width} * height))
        return;
    raster.resize(width, height);
    if (raster.width() != width || raster.height() != height)
        fail("resize to %dx%d gave %dx%d", width, height, raster.width(), raster.height());
}

// Returns whether a step over this many pixels may run, and charges it if so. Big areas use up
// bigSteps and leave pixelWork alone; a refused step changes neither.
bool Session::afford(std::int64_t area)
{
    if (area > bigArea) {
        if (bigSteps >= maxBigSteps)
            return false;
        ++bigSteps;
        return true;
    }
    if (pixelWork + area > pixelBudget)
        return false;
    pixelWork += area;
    return true;
}

// Compares the scene's ray list with the expected count and room. Callers update clickModels and
// expectedCapacity first.
void Session::checkRayList() const
{
    const RayList& rays = scene.rays();
    // The negative test comes first because the cast would turn a negative count into a huge one.
    if (rays.count() < 0 || static_cast<std::size_t>(rays.count()) > rays.capacity())
        fail("ray count %d outside 0..capacity %zu", rays.count(), rays.capacity());
    if (rays.capacity() % 10 != 0)
        fail("ray capacity %zu is no multiple of 10", rays.capacity());
    if (rays.capacity() != expectedCapacity)
        fail("ray capacity %zu, expected %zu", rays.capacity(), expectedCapacity);
    if (static_cast<std::size_t>(rays.count()) != clickModels.size())
        fail("ray count %d after %zu clicks", rays.count(), clickModels.size());
}

// Stores one ray and checks that nothing else changed. At maxRays the click is dropped without
// reaching the scene, so clickModels and the list keep the same length.
void Session::click(std::int32_t y)
{
    if (scene.rays().count() >= maxRays)
        return;
    // A copy from before the click: it is compared with the model afterwards and kept as the
    // mirror this ray was clicked on.
    const ParabolaModel model = scene.model();
    const std::size_t index = clickModels.size();
    const Outcome outcome = run([&] { scene.addRay(y); });
    if (outcome != Outcome::Completed)
        fail("a click on row %d raised %s", y, outcomeName(outcome));
    // index is the count before this click. The 10th click has index 9 and still fits room for 10;
    // the 11th has index 10 and raises the room to 20.
    if (index >= expectedCapacity)
        expectedCapacity += 10;
    clickModels.push_back(model);
    checkRayList();
    if (scene.rays()[index].y != y)
        fail("the click on row %d stored row %d", y, scene.rays()[index].y);
    if (!sameModel(model, scene.model()))
        fail("a click changed the model");
}

// Drops the rays but keeps their room: expectedCapacity is untouched, so after 11 clicks the empty
// list must still have room for 20.
void Session::newParabola()
{
    log.clear();
    scene.clearRays();
    clickModels.clear();
    checkRayList();
}

// Unlike newParabola, this also brings the room back to 10, whatever it had grown to, and leaves
// the log alone.
void Session::resetRays()
{
    scene.resetRays();
    clickModels.clear();
    expectedCapacity = 10;
    checkRayList();
}

// Left out of the coverage instrumentation: the comparisons per pixel would
// cost more than the whole paint and tell the fuzzer nothing.
__attribute__((noinline, no_sanitize("coverage"))) void Session::checkPixels() const
{
    // The picture holds only the four colours; anything else is memory that
    // was written by something other than the drawing.
    const std::size_t count = static_cast<std::size_t>(raster.width()) * static_cast<std::size_t>(raster.height());
    const std::uint32_t* pixels = raster.pixels();
    // An empty surface has a count of 0, so its pixel pointer is not read.
    for (std::size_t i = 0; i < count; ++i) {
        const Color c = pixels[i];
        if (c != clWhite && c != clBlack && c != clRed && c != clBlue)
            fail("pixel %zu holds the colour %08" PRIx32, i, c);
    }
}

// A pass that made too few calls ends in fail here instead of a read past the end of the record.
const Call& Session::call(std::size_t i) const
{
    if (i >= canvas.calls.size())
        fail("drawing call %zu missing, only %zu made", i, canvas.calls.size());
    return canvas.calls[i];
}

// Compares the kind and the first point. Pen colours and the second corner of a box are checked
// where they matter.
void Session::expectCall(std::size_t i, Call::Kind kind, std::int32_t x, std::int32_t y, const char* what) const
{
    const Call& c = call(i);
    if (c.kind != kind || c.x1 != x || c.y1 != y)
        fail("%s: drawing call %zu is %s %d,%d, expected %s %d,%d", what, i, kindName(c.kind), c.x1, c.y1,
             kindName(kind), x, y);
}

void Session::checkMirror(const ParabolaModel& before, Outcome outcome, bool verbose, std::size_t& calls,
                          std::size_t& lines) const
{
    const ParabolaModel& m = scene.model();
    const std::int32_t width = raster.width();
    const std::int32_t height = raster.height();
    // The size alone fixes h and k: 601 x 409 gives h = 591 and k = 204. A width below 10 gives a
    // negative h, which is accepted like any other.
    if (m.h != width - 10 || m.k != height / 2 || m.focus != spinValue)
        fail("model h=%d k=%d focus=%d for %dx%d and focal length %d", m.h, m.k, m.focus, width, height, spinValue);

    const Call& frame = call(0);
    if (frame.kind != Call::Rectangle || frame.x1 != 0 || frame.y1 != 0 || frame.x2 != width || frame.y2 != height)
        fail("the first drawing call is no frame over the whole drawing");

    if (spinValue == 0) {
        // -1 / (4 * 0) fails before a is stored.
        if (outcome != Outcome::ZeroDivide)
            fail("focal length 0 gave %s", outcomeName(outcome));
        // h, k and focus were checked above, so this comparison can fail only on the three values
        // that must survive from before the drawing.
        if (!sameModel(ParabolaModel{m.h, m.k, m.focus, before.a, before.b, before.c}, m))
            fail("focal length 0 changed a, b or c");
        if (canvas.calls.size() != 1)
            fail("focal length 0 drew %zu calls after the frame", canvas.calls.size() - 1);
        // The whole log is counted and the callers do not clear it, so lines of an earlier drawing
        // must be gone as well.
        if (log.lineCount() != 0)
            fail("focal length 0 left %zu log lines", log.lineCount());
        calls = 1;
        lines = 0;
        return;
    }

    // Frame, the curve as one move and 2k lines, the dot, the axis.
    const std::int32_t k = m.k;
    // 1 frame, 1 move, 2k lines, 1 dot and 2 calls for the axis: 413 for k = 204.
    const std::size_t mirrorCalls = 2 * static_cast<std::size_t>(k) + 5;
    // More calls are allowed, since in a paint the rays follow; drawParabola checks the exact
    // number itself.
    if (canvas.calls.size() < mirrorCalls)
        fail("the mirror stopped after %zu of %zu drawing calls with %s", canvas.calls.size(), mirrorCalls,
             outcomeName(outcome));
    if (call(1).kind != Call::MoveTo || call(1).y1 != 0)
        fail("the curve does not start on row 0");
    // Row y is call y + 1, behind the frame. With k = 204, row 205 is compared with row 203, calls
    // 206 and 204. Heights of 0 and 1 give k = 0, and the curve is then the move alone.
    for (std::int32_t y = 1; y <= 2 * k; ++y) {
        const Call& c = call(static_cast<std::size_t>(y) + 1);
        if (c.kind != Call::LineTo || c.y1 != y)
            fail("curve point %d is %s %d,%d", y, kindName(c.kind), c.x1, c.y1);
        // The lower half mirrors the upper half about the axis row.
        if (y > k && c.x1 != call(static_cast<std::size_t>(2 * k - y) + 1).x1)
            fail("curve row %d at column %d, its mirror row %d at %d", y, c.x1, 2 * k - y,
                 call(static_cast<std::size_t>(2 * k - y) + 1).x1);
    }
    // a k^2 + b k + c is h up to a tiny rounding for any drawing up to 10000 high.
    if (call(static_cast<std::size_t>(k) + 1).x1 != m.h)
        fail("the vertex row %d is drawn at column %d, not h = %d", k, call(static_cast<std::size_t>(k) + 1).x1, m.h);
    // Wraps as the drawn column must: h = 591 with focus -2147483648 gives 2147484239, which
    // becomes -2147483057.
    const std::int32_t focusColumn = wrappedSum(m.h, -std::int64_t{m.focus});
    const Call& dot = call(2 * static_cast<std::size_t>(k) + 2);
    // The left and right edges wrap too, since the focus column can be at the end of the range.
    // The rows are at most 5000 and cannot.
    if (dot.kind != Call::Ellipse || dot.x1 != wrappedSum(focusColumn, -3) || dot.y1 != k - 3 ||
        dot.x2 != wrappedSum(focusColumn, 3) || dot.y2 != k + 3)
        fail("the focus dot is not the 6-pixel box around (%d,%d)", focusColumn, k);
    expectCall(2 * static_cast<std::size_t>(k) + 3, Call::MoveTo, 0, k, "axis");
    expectCall(2 * static_cast<std::size_t>(k) + 4, Call::LineTo, width, k, "axis");

    const std::size_t mirrorLines = verbose ? 5 : 0;
    if (log.lineCount() < mirrorLines)
        fail("the mirror logged %zu lines, expected %zu", log.lineCount(), mirrorLines);
    if (verbose) {
        // The lines are string views without a terminating zero, so the message prints them with
        // an explicit length.
        if (log.line(0) != "Parabola opening left (with Y increasing downward)")
            fail("mirror log line 1 is \"%.*s\"", static_cast<int>(log.line(0).size()), log.line(0).data());
        const std::string vertex = format("     Vertex at (h=%d,k=%d)", m.h, m.k);
        if (log.line(1) != vertex)
            fail("mirror log line 2 is \"%.*s\"", static_cast<int>(log.line(1).size()), log.line(1).data());
        const std::string focus = format("     Focal length = focus = %d", m.focus);
        if (log.line(2) != focus)
            fail("mirror log line 3 is \"%.*s\"", static_cast<int>(log.line(2).size()), log.line(2).data());
        // Line 5 shows the true products 4 * focus and 2 * focus.
        const std::string products = format("     X = (-1/%" PRId64 ")Y^2 + (%d/%" PRId64 ")Y + ",
                                            std::int64_t{4} * m.focus, m.k, std::int64_t{2} * m.focus);
        // Only the beginning is compared, up to the last plus sign. A focus of 536870912 must show
        // 2147483648 here and not a wrapped negative number.
        if (!log.line(4).starts_with(products))
            fail("mirror log line 5 is \"%.*s\"", static_cast<int>(log.line(4).size()), log.line(4).data());
    }
    // The caller takes these as the index of the first call and the first log line that belong to
    // rays.
    calls = mirrorCalls;
    lines = mirrorLines;
}

// 2 calls for the incoming ray, 4 for tangent and normal, 2 for the reflected ray. An index of -1
// or 0 adds no reflected ray.
std::size_t Session::callsPerRay() const
{
    return 2 + (options.tangent ? 4 : 0) + (options.showLinesIndex > 0 ? 2 : 0);
}

// The log counterpart of callsPerRay, from 2 to 19 lines. Both depend on the options alone, so the
// place of any ray in the record and the log can be computed.
std::size_t Session::linesPerRay() const
{
    if (!options.verbose)
        return 0;
    return 2 + (options.tangent ? 10 : 0) + (options.showLinesIndex > 0 ? 7 : 0);
}

void Session::checkCompletedRays(std::size_t calls, std::size_t lines) const
{
    // Every operation that could make an infinity or a NaN raises instead,
    // so the formatter's words for them never reach the log.
    if (log.text().find("NAN") != std::string::npos || log.text().find("INF") != std::string::npos)
        fail("a non-finite number reached the log");
    const ParabolaModel& m = scene.model();
    const RayList& rays = scene.rays();
    const auto count = static_cast<std::size_t>(rays.count());
    // With the exact totals established here and for the log below, the loop can address calls and
    // lines by position.
    if (canvas.calls.size() != calls + count * callsPerRay())
        fail("a completed pass of %zu rays made %zu drawing calls, expected %zu", count, canvas.calls.size(),
             calls + count * callsPerRay());
    if (log.lineCount() != lines + count * linesPerRay())
        fail("a completed pass of %zu rays logged %zu lines, expected %zu", count, log.lineCount(),
             lines + count * linesPerRay());
    // Without rays nothing is asked of the pen.
    if (count > 0 && raster.penColor() != clBlack)
        fail("a completed pass left the pen %08" PRIx32, raster.penColor());

    // The picture is of ordinary size and the focus column a 32-bit value;
    // the roundings of the coefficients and of the reflected line then stay
    // far below a pixel for any focal length.
    const std::int64_t focusColumn = std::int64_t{m.h} - m.focus;
    // A focal length of -2147483648 puts the focus column beyond 2147483647; the column drawn then
    // wraps and cannot be compared with it.
    const bool ordinary = raster.height() <= maxSide && focusColumn > INT_MIN && focusColumn < INT_MAX;

    for (std::size_t i = 0; i < count; ++i) {
        const auto [x, y] = rays[i];
        // With 413 calls for the mirror and 8 per ray, ray 0 starts at call 413 and ray 1 at 421.
        std::size_t at = calls + i * callsPerRay();
        expectCall(at, Call::MoveTo, 0, y, "incoming ray");
        expectCall(at + 1, Call::LineTo, x, y, "incoming ray");
        if (call(at + 1).pen != clRed)
            fail("the incoming ray of row %d is not red", y);
        at += 2;
        if (options.tangent) {
            const Call& upper = call(at);
            const Call& lower = call(at + 1);
            if (upper.kind != Call::MoveTo || lower.kind != Call::LineTo || lower.pen != clBlue)
                fail("the tangent of row %d is no blue line", y);
            // y1 = y - dy and y2 = y + dy with 0 <= dy <= 80, in wrapping arithmetic.
            const std::int32_t dy = wrappedSum(lower.y1, -std::int64_t{y});
            // Near the end of the range the lower end wraps: y = 2147483647 and dy = 5 end on row
            // -2147483644, and the wrapped difference is 5 again.
            if (dy < 0 || dy > 80 || wrappedSum(y, -std::int64_t{dy}) != upper.y1)
                fail("the tangent of row %d runs from row %d to row %d", y, upper.y1, lower.y1);
            expectCall(at + 2, Call::MoveTo, x, y, "normal");
            const Call& normal = call(at + 3);
            const std::int64_t normalDy = std::int64_t{normal.y1} - y;
            // On the axis row itself the normal may go down by this test but not up.
            const bool towardsAxis = y <= m.k ? normalDy >= 0 : normalDy <= 0;
            if (normal.kind != Call::LineTo || normal.pen != clBlue || !towardsAxis || normalDy < -40 ||
                normalDy > 40)
                fail("the normal of row %d ends on row %d, axis row %d", y, normal.y1, m.k);
            at += 4;
        }
        if (options.showLinesIndex > 0) {
            expectCall(at, Call::MoveTo, x, y, "reflected ray");
            const Call& reflected = call(at + 1);
            // The end on the axis row is required for every ray; the column is tested below under
            // narrower conditions.
            if (reflected.kind != Call::LineTo || reflected.y1 != m.k || reflected.pen != clRed)
                fail("the reflected ray of row %d does not end on the axis row %d", y, m.k);
            const std::int32_t crossingX = reflected.x1;

            // Any point of the mirror reflects to the focus; the stored column
            // is at most half a pixel off the curve and the crossing is
            // rounded once more. It must be the mirror it was clicked on, and
            // its column must be an ordinary 32-bit value.
            const long double offAxis = static_cast<long double>(y) - m.k;
            // Where the curve lies in the clicked row: h = 591, k = 204, focus = 100 and y = 104
            // give 591 - 10000 / 400 = 566. The caller rules out a focus of 0.
            const long double curveColumn = m.h - offAxis * offAxis / (4.0L * m.focus);
            // After a resize or a new focal length the stored column belongs to another curve, and
            // on the axis row the ray meets the vertex, so neither is held to the focus. For h =
            // 591 and focus = 100 the crossing must be 490, 491 or 492.
            if (ordinary && y != m.k && sameModel(clickModels[i], m) && std::fabs(curveColumn) < 0x1p30L &&
                (crossingX < focusColumn - 1 || crossingX > focusColumn + 1))
                fail("the reflected ray of row %d (x=%d, focal length %d, %dx%d) crosses the axis at column %d, "
                     "the focus is at %" PRId64,
                     y, x, m.focus, raster.width(), raster.height(), crossingX, focusColumn);

            if (options.verbose) {
                const std::size_t block = lines + i * linesPerRay();
                const std::size_t crossingLine = block + 2 + (options.tangent ? 10 : 0) + 5;
                const std::string expected = format("     Crosses X axis at (%d,%d)", crossingX, m.k);
                if (log.line(crossingLine) != expected)
                    fail("the log says \"%.*s\" for the crossing drawn at (%d,%d)",
                         static_cast<int>(log.line(crossingLine).size()), log.line(crossingLine).data(), crossingX,
                         m.k);
            }
        }
        if (options.verbose) {
            const std::size_t block = lines + i * linesPerRay();
            const std::string incoming = format("Ray at y=%d intersects parabola at (%d,%d)", y, x, y);
            // This ties the log to the stored ray: both the clicked row and the column found for
            // it must appear.
            if (log.line(block) != "" || log.line(block + 1) != incoming)
                fail("the log of ray %zu does not start with an empty line and \"%s\"", i, incoming.c_str());
        }
    }
}

void Session::checkFailedRay(Outcome outcome, std::size_t calls, std::size_t lines) const
{
    // The only step of a ray that can fail is the normal's -1 / slope, for a
    // slope of exactly 0, which only the axis row can have.
    const std::size_t made = canvas.calls.size() - calls;
    // The completed rays before the failing one: 20 calls at 8 per ray give index 2 and a
    // remainder of 4.
    const std::size_t index = made / callsPerRay();
    // A remainder of 4 means the incoming ray and the tangent were drawn and the normal was not
    // begun. Any other place, error or option setting cannot come from the normal's division.
    if (outcome != Outcome::ZeroDivide || !options.tangent || made % callsPerRay() != 6 - 2 ||
        index >= static_cast<std::size_t>(scene.rays().count()))
        fail("a pass failed with %s after %zu drawing calls of its rays (%zu per ray)", outcomeName(outcome), made,
             callsPerRay());
    const auto [x, y] = scene.rays()[index];
    if (y != scene.model().k)
        fail("the normal of row %d, off the axis row %d, divided by zero", y, scene.model().k);
    // The tangent was the last thing drawn and is blue; a completed pass ends black instead.
    if (raster.penColor() != clBlue)
        fail("the pass that failed at the normal left the pen %08" PRIx32, raster.penColor());
    // The failing ray logs 7 lines before it stops, its 2 for the incoming ray and 5 of the 10 for
    // tangent and normal. Behind 5 mirror lines and two full rays of 19 that makes 50.
    const std::size_t expectedLines = lines + index * linesPerRay() + (options.verbose ? 7 : 0);
    if (log.lineCount() != expectedLines)
        fail("the pass that failed at ray %zu logged %zu lines, expected %zu", index, log.lineCount(),
             expectedLines);
    static_cast<void>(x);
}

// Draws the mirror without its rays and checks that nothing else was drawn or logged, even when
// rays are stored.
void Session::drawParabola()
{
    const ParabolaModel before = scene.model();
    // The checks address calls from index 0, so the calls of the previous pass have to go first.
    canvas.calls.clear();
    const Outcome outcome = run([&] { scene.DrawParabola(spinValue, options.verbose); });
    std::size_t calls = 0;
    std::size_t lines = 0;
    checkMirror(before, outcome, options.verbose, calls, lines);
    // At focal length 0 checkMirror has already required the division by zero; for other values no
    // error is allowed.
    if (spinValue != 0 && outcome != Outcome::Completed)
        fail("DrawParabola(%d) on %dx%d raised %s", spinValue, raster.width(), raster.height(),
             outcomeName(outcome));
    if (canvas.calls.size() != calls || log.lineCount() != lines)
        fail("DrawParabola made %zu calls and %zu lines, expected %zu and %zu", canvas.calls.size(),
             log.lineCount(), calls, lines);
}

// Runs a whole pass and checks it from the front: the mirror, the ray list, the rays and last the
// pixels. checkMirror comes first because it finds where the rays begin in the record and the log.
void Session::paint()
{
    const ParabolaModel before = scene.model();
    const std::uint32_t* pixelsBefore = raster.pixels();
    const std::int32_t width = raster.width();
    const std::int32_t height = raster.height();
    canvas.calls.clear();
    const Outcome outcome = run([&] { scene.paint(spinValue, options); });
    if (raster.pixels() != pixelsBefore || raster.width() != width || raster.height() != height)
        fail("the pass moved or resized the pixel buffer");

    std::size_t calls = 0;
    std::size_t lines = 0;
    checkMirror(before, outcome, options.verbose, calls, lines);
    checkRayList();
    // At focal length 0 the pass ends in the mirror, before any ray, and checkMirror has covered
    // it. This also keeps a focus of 0 away from the divisions in checkCompletedRays.
    if (spinValue != 0) {
        if (outcome == Outcome::Completed)
            checkCompletedRays(calls, lines);
        else
            checkFailedRay(outcome, calls, lines);
    }
    checkPixels();
}

void Session::play(ByteReader& in)
{
    // The window's first activation: room for 10 rays and the first mirror.
    resetRays();
    // Sets the model from the starting size, so that row has a real axis row to work with. This
    // drawing is not charged to the budget.
    drawParabola();

    for (int step = 0; step < maxSteps && !in.empty(); ++step) {
        // The value 7 has no case of its own and goes to default, the full paint.
        switch (in.u8() % 10) {
        case 0: resize(in); break;
        case 1: spinValue = focalLength(in); break;
        case 2: click(row(in)); break;
        case 3: {
            // 0 to 31 clicks. Count, first row and stride are read before the first click, so the
            // bytes used do not depend on how many clicks are accepted.
            const int clicks = in.u8() % 32;
            const std::int32_t first = row(in);
            // From -128 to 127; a stride of 0 stores the same row again and again, which must give
            // separate rays.
            const std::int32_t stride = static_cast<std::int8_t>(in.u8());
            for (int i = 0; i < clicks; ++i)
                click(wrappedSum(first, std::int64_t{stride} * i));
            break;
        }
        case 4: {
            const std::uint8_t bits = in.u8();
            // The two low bits give -1 to 2. The byte 14 gives index 1 with tangent and log both
            // on.
            options.showLinesIndex = (bits & 3) - 1;
            options.tangent = (bits & 4) != 0;
            options.verbose = (bits & 8) != 0;
            break;
        }
        case 5: newParabola(); break;
        case 6: resetRays(); break;
        case 8:
            // A refused drawing is skipped and the session goes on with the next event.
            if (affordPaint()) {
                ++paints;
                drawParabola();
            }
            break;
        case 9: {
            static const char* const separators[] = {".", ",", "\u066B"};
            // The third separator takes two bytes in UTF-8, so the log is also written with one
            // longer than a single char.
            scene.setDecimalSeparator(separators[in.u8() % 3]);
            break;
        }
        default:
            if (affordPaint()) {
                ++paints;
                paint();
            }
            break;
        }
    }
    // Every session ends with a paint, as the window does after any input.
    if (afford(std::int64_t{raster.width()} * raster.height()))
        paint();
}

}  // namespace

// Each input gets a new Session, so nothing carries over and a failing input can be replayed
// alone. A broken promise aborts inside play, so a return means that no check failed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    Session session;
    session.play(in);
    return 0;
}
