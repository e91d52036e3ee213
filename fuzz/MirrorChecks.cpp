// The promises of one drawing of the mirror and of its rays, read from the
// recorded drawing calls and the log.

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "Color.h"
#include "SessionCheck.h"

using namespace mirror;

namespace fuzzing {

namespace {

constexpr std::int32_t maxSide = 10000;

bool sameModel(const ParabolaModel& p, const ParabolaModel& q)
{
    return p.h == q.h && p.k == q.k && p.focus == q.focus && std::memcmp(&p.a, &q.a, sizeof p.a) == 0
        && std::memcmp(&p.b, &q.b, sizeof p.b) == 0 && std::memcmp(&p.c, &q.c, sizeof p.c) == 0;
}

const char* kindName(CanvasCall::Kind kind) { return CanvasCall::kindName(kind); }

}  // namespace

void CheckedSession::splitLog() const
{
    logLines.clear();
    const std::string_view text = log.text();
    if (log.lineCount() == 0)
        return;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        logLines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    if (logLines.size() != log.lineCount())
        fail("the log holds %zu lines and counts %zu", logLines.size(), log.lineCount());
}

void CheckedSession::checkMirror(const ParabolaModel& before, std::size_t& calls, std::size_t& lines) const
{
    splitLog();
    const ParabolaModel& m = scene().model();
    const std::int32_t width = canvas.width();
    const std::int32_t height = canvas.height();
    const std::int32_t focal = mirrorSession.focalLength();
    const bool verbose = mirrorSession.options().verbose;
    if (m.h != width - 10 || m.k != height / 2 || m.focus != focal)
        fail("model h=%d k=%d focus=%d for %dx%d and focal length %d", m.h, m.k, m.focus, width, height, focal);

    const CanvasCall& frame = call(0);
    if (frame.kind != CanvasCall::Rectangle || frame.x1 != 0 || frame.y1 != 0 || frame.x2 != width
        || frame.y2 != height)
        fail("the first drawing call is no frame over the whole drawing");

    if (focal == 0) {
        // -1 / (4 * 0) fails before a is stored.
        if (!sameModel(ParabolaModel{m.h, m.k, m.focus, before.a, before.b, before.c}, m))
            fail("focal length 0 changed a, b or c");
        if (drawn() != 1)
            fail("focal length 0 drew %zu calls after the frame", drawn() - 1);
        if (log.lineCount() != 0)
            fail("focal length 0 left %zu log lines", log.lineCount());
        calls = 1;
        lines = 0;
        return;
    }

    // Frame, the curve as one move and 2k lines, the dot, the axis.
    const std::int32_t k = m.k;
    const std::size_t mirrorCalls = 2 * static_cast<std::size_t>(k) + 5;
    if (drawn() < mirrorCalls)
        fail("the mirror stopped after %zu of %zu drawing calls", drawn(), mirrorCalls);
    if (call(1).kind != CanvasCall::MoveTo || call(1).y1 != 0)
        fail("the curve does not start on row 0");
    for (std::int32_t y = 1; y <= 2 * k; ++y) {
        const CanvasCall& c = call(static_cast<std::size_t>(y) + 1);
        if (c.kind != CanvasCall::LineTo || c.y1 != y)
            fail("curve point %d is %s %d,%d", y, kindName(c.kind), c.x1, c.y1);
        // The lower half mirrors the upper half about the axis row.
        if (y > k && c.x1 != call(static_cast<std::size_t>(2 * k - y) + 1).x1)
            fail("curve row %d at column %d, its mirror row %d at %d", y, c.x1, 2 * k - y,
                 call(static_cast<std::size_t>(2 * k - y) + 1).x1);
    }
    // a k^2 + b k + c is h up to a tiny rounding for any drawing up to 10000 high.
    if (call(static_cast<std::size_t>(k) + 1).x1 != m.h)
        fail("the vertex row %d is drawn at column %d, not h = %d", k, call(static_cast<std::size_t>(k) + 1).x1, m.h);
    const std::int32_t focusColumn = wrappedSum(m.h, -std::int64_t{m.focus});
    const CanvasCall& dot = call(2 * static_cast<std::size_t>(k) + 2);
    if (dot.kind != CanvasCall::Ellipse || dot.x1 != wrappedSum(focusColumn, -3) || dot.y1 != k - 3
        || dot.x2 != wrappedSum(focusColumn, 3) || dot.y2 != k + 3 || dot.brush != clRed)
        fail("the focus dot is not the red 6-pixel box around (%d,%d)", focusColumn, k);
    expectCall(2 * static_cast<std::size_t>(k) + 3, CanvasCall::MoveTo, 0, k, "axis");
    expectCall(2 * static_cast<std::size_t>(k) + 4, CanvasCall::LineTo, width, k, "axis");

    const std::size_t mirrorLines = verbose ? 5 : 0;
    if (log.lineCount() < mirrorLines)
        fail("the mirror logged %zu lines, expected %zu", log.lineCount(), mirrorLines);
    if (verbose) {
        if (logLine(0) != "Parabola opening left (with Y increasing downward)")
            fail("mirror log line 1 is \"%.*s\"", static_cast<int>(logLine(0).size()), logLine(0).data());
        const std::string vertex = format("     Vertex at (h=%d,k=%d)", m.h, m.k);
        if (logLine(1) != vertex)
            fail("mirror log line 2 is \"%.*s\"", static_cast<int>(logLine(1).size()), logLine(1).data());
        const std::string focus = format("     Focal length = focus = %d", m.focus);
        if (logLine(2) != focus)
            fail("mirror log line 3 is \"%.*s\"", static_cast<int>(logLine(2).size()), logLine(2).data());
        // Line 5 shows the true products 4 * focus and 2 * focus, and c with
        // two decimals after the session's separator.
        const std::string products = format("     X = (-1/%" PRId64 ")Y^2 + (%d/%" PRId64 ")Y + ",
                                            std::int64_t{4} * m.focus, m.k, std::int64_t{2} * m.focus);
        const std::string_view line = logLine(4);
        const std::string& separator = mirrorSession.decimalSeparator();
        if (!line.starts_with(products) || line.size() < products.size() + separator.size() + 3
            || line.substr(line.size() - 2 - separator.size(), separator.size()) != separator)
            fail("mirror log line 5 is \"%.*s\"", static_cast<int>(line.size()), line.data());
    }
    calls = mirrorCalls;
    lines = mirrorLines;
}

void CheckedSession::checkCompletedRays(std::size_t calls, std::size_t lines) const
{
    // Every operation that could make an infinity or a NaN raises instead,
    // so the formatter's words for them never reach the log.
    if (log.text().find("NAN") != std::string::npos || log.text().find("INF") != std::string::npos)
        fail("a non-finite number reached the log");
    const DrawOptions& options = mirrorSession.options();
    const ParabolaModel& m = scene().model();
    const RayList& rays = scene().rays();
    const auto count = static_cast<std::size_t>(rays.count());
    if (drawn() != calls + count * callsPerRay())
        fail("a completed pass of %zu rays made %zu drawing calls, expected %zu", count, drawn(),
             calls + count * callsPerRay());
    if (log.lineCount() != lines + count * linesPerRay())
        fail("a completed pass of %zu rays logged %zu lines, expected %zu", count, log.lineCount(),
             lines + count * linesPerRay());
    if (count > 0 && canvas.penColor() != clBlack)
        fail("a completed pass left the pen %08" PRIx32, canvas.penColor());

    // The picture is of ordinary size and the focus column a 32-bit value;
    // the roundings of the coefficients and of the reflected line then stay
    // far below a pixel for any focal length.
    const std::int64_t focusColumn = std::int64_t{m.h} - m.focus;
    const bool ordinary = canvas.height() <= maxSide && focusColumn > INT_MIN && focusColumn < INT_MAX;

    for (std::size_t i = 0; i < count; ++i) {
        const auto [x, y] = rays[i];
        std::size_t at = calls + i * callsPerRay();
        expectCall(at, CanvasCall::MoveTo, 0, y, "incoming ray");
        expectCall(at + 1, CanvasCall::LineTo, x, y, "incoming ray");
        if (call(at + 1).pen != clRed)
            fail("the incoming ray of row %d is not red", y);
        at += 2;
        if (options.tangent) {
            const CanvasCall& upper = call(at);
            const CanvasCall& lower = call(at + 1);
            if (upper.kind != CanvasCall::MoveTo || lower.kind != CanvasCall::LineTo || lower.pen != clBlue)
                fail("the tangent of row %d is no blue line", y);
            // y1 = y - dy and y2 = y + dy with 0 <= dy <= 80, in wrapping arithmetic.
            const std::int32_t dy = wrappedSum(lower.y1, -std::int64_t{y});
            if (dy < 0 || dy > 80 || wrappedSum(y, -std::int64_t{dy}) != upper.y1)
                fail("the tangent of row %d runs from row %d to row %d", y, upper.y1, lower.y1);
            expectCall(at + 2, CanvasCall::MoveTo, x, y, "normal");
            const CanvasCall& normal = call(at + 3);
            const std::int64_t normalDy = std::int64_t{normal.y1} - y;
            const bool towardsAxis = y <= m.k ? normalDy >= 0 : normalDy <= 0;
            if (normal.kind != CanvasCall::LineTo || normal.pen != clBlue || !towardsAxis || normalDy < -40
                || normalDy > 40)
                fail("the normal of row %d ends on row %d, axis row %d", y, normal.y1, m.k);
            at += 4;
        }
        if (options.showLinesIndex > 0) {
            expectCall(at, CanvasCall::MoveTo, x, y, "reflected ray");
            const CanvasCall& reflected = call(at + 1);
            if (reflected.kind != CanvasCall::LineTo || reflected.y1 != m.k || reflected.pen != clRed)
                fail("the reflected ray of row %d does not end on the axis row %d", y, m.k);
            const std::int32_t crossingX = reflected.x1;

            // Any point of the mirror reflects to the focus; the stored column
            // is at most half a pixel off the curve and the crossing is
            // rounded once more. It must be the mirror it was clicked on, and
            // its column must be an ordinary 32-bit value.
            const long double offAxis = static_cast<long double>(y) - m.k;
            const long double curveColumn = m.h - offAxis * offAxis / (4.0L * m.focus);
            if (ordinary && y != m.k && sameModel(clickModels[i], m) && std::fabs(curveColumn) < 0x1p30L
                && (crossingX < focusColumn - 1 || crossingX > focusColumn + 1))
                fail("the reflected ray of row %d (x=%d, focal length %d, %dx%d) crosses the axis at column %d, "
                     "the focus is at %" PRId64,
                     y, x, m.focus, canvas.width(), canvas.height(), crossingX, focusColumn);

            if (options.verbose) {
                const std::size_t block = lines + i * linesPerRay();
                const std::size_t crossingLine = block + 2 + (options.tangent ? 10 : 0) + 5;
                const std::string expected = format("     Crosses X axis at (%d,%d)", crossingX, m.k);
                if (logLine(crossingLine) != expected)
                    fail("the log says \"%.*s\" for the crossing drawn at (%d,%d)",
                         static_cast<int>(logLine(crossingLine).size()), logLine(crossingLine).data(), crossingX, m.k);
            }
        }
        if (options.verbose) {
            const std::size_t block = lines + i * linesPerRay();
            const std::string incoming = format("Ray at y=%d intersects parabola at (%d,%d)", y, x, y);
            if (logLine(block) != "" || logLine(block + 1) != incoming)
                fail("the log of ray %zu does not start with an empty line and \"%s\"", i, incoming.c_str());
        }
    }
}

void CheckedSession::checkFailedRay(std::size_t calls, std::size_t lines) const
{
    // The only step of a ray that can fail is the normal's -1 / slope, for a
    // slope of exactly 0, which only the axis row can have.
    const DrawOptions& options = mirrorSession.options();
    const std::size_t made = drawn() - calls;
    const std::size_t index = made / callsPerRay();
    if (!options.tangent || made % callsPerRay() != 6 - 2 || index >= static_cast<std::size_t>(scene().rays().count()))
        fail("a pass failed after %zu drawing calls of its rays (%zu per ray)", made, callsPerRay());
    const std::int32_t y = scene().rays()[index].y;
    if (y != scene().model().k)
        fail("the normal of row %d, off the axis row %d, divided by zero", y, scene().model().k);
    if (canvas.penColor() != clBlue)
        fail("the pass that failed at the normal left the pen %08" PRIx32, canvas.penColor());
    const std::size_t expectedLines = lines + index * linesPerRay() + (options.verbose ? 7 : 0);
    if (log.lineCount() != expectedLines)
        fail("the pass that failed at ray %zu logged %zu lines, expected %zu", index, log.lineCount(), expectedLines);
}

}  // namespace fuzzing
