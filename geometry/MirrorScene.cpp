#include "MirrorScene.h"

#include <utility>

#include "Extended.h"
#include "Wrap32.h"

namespace mirror {

using ext::Extended;

namespace {

// An angle arctan(dX/dY) from the vertical, in degrees. The tangent and
// normal lines divide by pi first, the reflected ray's lines multiply by 180
// first; the order shows in the last digits.
Extended degreesDividingFirst(Extended angle) { return ext::mul(ext::div(angle, ext::pi), 180); }

Extended degreesMultiplyingFirst(Extended angle) { return ext::div(ext::mul(angle, 180), ext::pi); }

}  // namespace

MirrorScene::MirrorScene(Canvas& drawing, Log& calculations) : canvas(drawing), log(calculations) { }

void MirrorScene::setDecimalSeparator(std::string separator) { formatter.setDecimalSeparator(separator); }

// The line is formatted straight into the log's room for it.
template <LogFormatText Text, typename... Args> void MirrorScene::logLine(const Args&... args)
{
    char* const at = log.beginLine(LogFormatter::longestLineOf<Text, sizeof...(Args)>());
    log.endLine(formatter.formatLineAt<Text>(at, args...));
}

void MirrorScene::DrawParabola(std::int32_t focus, bool verbose)
{
    const std::int32_t width = canvas.width();
    const std::int32_t height = canvas.height();

    log.clear();
    canvas.setBrushColor(clWhite);
    canvas.rectangle(0, 0, width, height);

    parabola.recompute(width, height, focus);
    drawCurve();

    // The focus dot: six pixels across around (h - focus, k).
    const std::int32_t focusColumn = wrap32::sub(parabola.h, parabola.focus);
    canvas.setBrushColor(clRed);
    canvas.ellipse(wrap32::sub(focusColumn, 3), wrap32::sub(parabola.k, 3), wrap32::add(focusColumn, 3),
                   wrap32::add(parabola.k, 3));

    if (verbose)
        logModel();

    canvas.moveTo(0, parabola.k);
    canvas.lineTo(width, parabola.k);
}

// One polyline of 2k + 1 points: the upper half row by row down to the
// vertex, then the same columns mirrored about the axis row.
void MirrorScene::drawCurve()
{
    const std::int32_t k = parabola.k;
    rowTable.resize(static_cast<std::size_t>(k) + 1);
    for (std::int32_t y = 0; y <= k; ++y)
        rowTable[y] = parabola.mirrorColumn(y);

    canvas.moveTo(rowTable[0], 0);
    for (std::int32_t y = 1; y <= k; ++y)
        canvas.lineTo(rowTable[y], y);
    for (std::int32_t j = k - 1; j >= 0; --j)
        canvas.lineTo(rowTable[j], 2 * k - j);
}

void MirrorScene::logModel()
{
    const ParabolaModel& m = parabola;
    log.append("Parabola opening left (with Y increasing downward)");
    logLine<"     Vertex at (h=%d,k=%d)">(m.h, m.k);
    logLine<"     Focal length = focus = %d">(m.focus);
    log.append("     X = (-1/(4*focus)Y^2 + (k/(2*focus)Y+ (h-k*k/(4*f)");
    // The true products, also where 4 * focus leaves the 32-bit range.
    logLine<"     X = (-1/%d)Y^2 + (%d/%d)Y + %.2f">(std::int64_t{4} * m.focus, m.k, std::int64_t{2} * m.focus, m.c);
}

// Each step computes a value, draws with it and logs it in this order, and a
// fault ends the pass at the faulting operation: the drawing and the log then
// hold exactly what the steps before it produced. Keep the order of compute,
// draw and log in the steps below as it is.
void MirrorScene::paint(std::int32_t focalLength, const DrawOptions& options)
{
    DrawParabola(focalLength, options.verbose);
    paintRaysFrom(0, options);
}

void MirrorScene::paintRaysFrom(std::int32_t first, const DrawOptions& options)
{
    // The brush as the mirror's drawing leaves it.
    canvas.setBrushColor(clRed);
    for (std::int32_t i = first; i < rayList.count(); ++i)
        drawRay(rayList[static_cast<std::size_t>(i)], options);
}

// A scene of its own draws into the stand-in; it writes this scene's log with
// this scene's separator.
void MirrorScene::logPass(Canvas& standIn, std::int32_t focalLength, const DrawOptions& options, std::int32_t rays)
{
    MirrorScene shadow(standIn, log);
    shadow.formatter = formatter;
    shadow.DrawParabola(focalLength, options.verbose);
    shadow.drawRays(rayList, 0, rays, options);
}

void MirrorScene::logRays(Canvas& standIn, std::int32_t first, std::int32_t last, const DrawOptions& options)
{
    MirrorScene shadow(standIn, log);
    shadow.formatter = formatter;
    shadow.parabola = parabola;
    shadow.drawRays(rayList, first, last, options);
}

// As paintRaysFrom, over the rays first to last - 1 of a list.
void MirrorScene::drawRays(const RayList& rays, std::int32_t first, std::int32_t last, const DrawOptions& options)
{
    canvas.setBrushColor(clRed);
    for (std::int32_t i = first; i < last; ++i)
        drawRay(rays[static_cast<std::size_t>(i)], options);
}

void MirrorScene::drawRay(Point ray, const DrawOptions& options)
{
    const auto [x, y] = ray;
    canvas.setPenColor(clRed);
    canvas.moveTo(0, y);
    canvas.lineTo(x, y);
    if (options.verbose) {
        log.append("");
        logLine<"Ray at y=%d intersects parabola at (%d,%d)">(y, x, y);
    }

    // dX/dY of the mirror at row y: 2 a y + b.
    const double slope = ext::toDouble(ext::add(ext::mul(ext::mul(2, parabola.a), y), parabola.b));
    // arctan(slope), once for the ray: the tangent's angle, the angles of
    // incidence and reflection and the reflected slope all start from it.
    // It cannot fault, so computing it first changes nothing a fault leaves.
    const bool angleUsed = (options.tangent && options.verbose) || options.showLinesIndex > 0;
    const Extended angle = angleUsed ? ext::arctan(slope) : Extended(0);
    if (options.tangent)
        drawTangentAndNormal(ray, slope, angle, options.verbose);
    drawReflectedRay(ray, angle, options);
}

// The tangent X = slope Y + tangentIntercept, about 80 pixels to each side of
// the point, and the normal, about 40 pixels from it towards the axis.
void MirrorScene::drawTangentAndNormal(Point ray, double slope, Extended angle, bool verbose)
{
    const auto [x, y] = ray;
    const double tangentIntercept = ext::toDouble(ext::sub(x, ext::mul(y, slope)));
    if (verbose) {
        logLine<"Tangent line at (%d,%d)">(x, y);
        logLine<"     Slope is %.2f, angle from vertical is %.1f\u00B0">(slope, degreesDividingFirst(angle));
        logLine<"     Equation is X=%.2fY+%.2f">(slope, tangentIntercept);
    }

    // A step of dy rows along the line is dy * sqrt(1 + slope^2) long.
    const std::int32_t dy = ext::roundPixel(ext::sqrt(ext::div(6400, ext::add(ext::mul(slope, slope), 1))));
    const std::int32_t y1 = wrap32::sub(y, dy);
    const std::int32_t x1 = ext::roundPixel(ext::add(ext::mul(y1, slope), tangentIntercept));
    canvas.setPenColor(clBlue);
    const std::int32_t y2 = wrap32::add(y, dy);
    const std::int32_t x2 = ext::roundPixel(ext::add(ext::mul(y2, slope), tangentIntercept));
    canvas.moveTo(x1, y1);
    canvas.lineTo(x2, y2);
    if (verbose) {
        logLine<"    Delta Y at 80 pixels from intercept is %d">(dy);
        logLine<"    Endpoints at +- dy are (%d,%d) and (%d,%d)">(x1, y1, x2, y2);
    }

    const double normalSlope = ext::toDouble(ext::div(-1, slope));
    const double normalIntercept = ext::toDouble(ext::sub(x, ext::mul(y, normalSlope)));
    if (verbose) {
        log.append("Normal line");
        logLine<"    Slope of normal line is %.2f">(normalSlope);
        logLine<"    Angle from vertical is %.1f\u00B0">(degreesDividingFirst(ext::arctan(normalSlope)));
        logLine<"    Equation of normal line is X=%.2fY+%.2f">(normalSlope, normalIntercept);
    }

    const std::int32_t normalDy =
        ext::roundPixel(ext::sqrt(ext::div(1600, ext::add(ext::mul(normalSlope, normalSlope), 1))));
    // The normal always runs towards the axis.
    const std::int32_t ny = y <= parabola.k ? wrap32::add(y, normalDy) : wrap32::sub(y, normalDy);
    const std::int32_t nx = ext::roundPixel(ext::add(ext::mul(ny, normalSlope), normalIntercept));
    if (verbose)
        logLine<"     Endpoint at length 40 pixels is (%d,%d)">(nx, ny);
    canvas.moveTo(x, y);
    canvas.lineTo(nx, ny);
}

// With theta = arctan(slope), the angle of incidence, the reflected ray's
// dX/dY is tan(2 theta + 90 degrees). It is drawn as far as the axis row.
void MirrorScene::drawReflectedRay(Point ray, Extended angle, const DrawOptions& options)
{
    canvas.setPenColor(clBlack);
    if (options.showLinesIndex <= 0)
        return;

    const auto [x, y] = ray;
    const std::int32_t k = parabola.k;
    canvas.setPenColor(clRed);
    canvas.moveTo(x, y);
    if (options.verbose)
        logLine<"Ray angle of incidence (to normal) is %.1f)\u00B0">(degreesMultiplyingFirst(angle));

    const double reflectedSlope = ext::toDouble(ext::tan(ext::add(ext::mul(angle, 2), ext::halfPi)));
    const double reflectedIntercept = ext::toDouble(ext::sub(x, ext::mul(y, reflectedSlope)));
    const std::int32_t crossingX = ext::roundPixel(ext::add(ext::mul(k, reflectedSlope), reflectedIntercept));
    canvas.lineTo(crossingX, k);

    if (options.verbose) {
        log.append("Reflected ray");
        logLine<"     Angle of reflection (from normal) is %.1f)\u00B0">(degreesMultiplyingFirst(angle));
        logLine<"     Total angle from vertical is %.1f)\u00B0">(degreesMultiplyingFirst(ext::arctan(reflectedSlope)));
        logLine<"     Slope = tan(90\u00B0 + 2*angle of incidence) = %.2f">(reflectedSlope);
        logLine<"     Crosses X axis at (%d,%d)">(crossingX, k);
        logLine<"     %d pixels from the vertex">(wrap32::sub(parabola.h, crossingX));
    }
    canvas.setPenColor(clBlack);
}

void MirrorScene::addRay(std::int32_t y) { rayList.append({parabola.mirrorColumn(y), y}); }

void MirrorScene::resetRays() { rayList.reset(); }

void MirrorScene::clearRays() { rayList.clear(); }

}  // namespace mirror
