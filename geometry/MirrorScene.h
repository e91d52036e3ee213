#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "Canvas.h"
#include "DrawOptions.h"
#include "Extended.h"
#include "Log.h"
#include "LogFormatter.h"
#include "ParabolaModel.h"
#include "RayList.h"

namespace mirror {

// The mirror, its rays and the paint pass that draws them into a Canvas and
// writes the calculation log. The drawing's size is the canvas's size.
//
// Any FloatError escapes at the faulting operation; what was drawn, logged
// and stored before it stays.
class MirrorScene {
public:
    MirrorScene(Canvas& canvas, Log& log);

    void setDecimalSeparator(std::string separator);

    // Empties the log, recomputes the model for the canvas's size and draws
    // the mirror: background, curve, focus dot, the model's log lines when
    // verbose, and the axis.
    void DrawParabola(std::int32_t focus, bool verbose);

    // The whole paint pass: the mirror for focalLength, then every ray.
    void paint(std::int32_t focalLength, const DrawOptions& options);
    // The rays from index first on, drawn over the picture and appended to
    // the log that a pass with the same model and options left.
    void paintRaysFrom(std::int32_t first, const DrawOptions& options);

    // The same passes for their log alone, with every drawing call sent to
    // standIn (a canvas of the drawing's size) and this scene's model left as
    // it is: the log of paint(focalLength, options) over the first `rays`
    // rays, and the lines that paintRaysFrom(first, options) appends for the
    // rays first to last - 1.
    void logPass(Canvas& standIn, std::int32_t focalLength, const DrawOptions& options, std::int32_t rays);
    void logRays(Canvas& standIn, std::int32_t first, std::int32_t last, const DrawOptions& options);

    // A click on row y: the point on the mirror of the last DrawParabola is
    // appended to the ray list.
    void addRay(std::int32_t y);
    void resetRays();
    void clearRays();

    const ParabolaModel& model() const { return parabola; }
    const RayList& rays() const { return rayList; }

private:
    void drawRays(const RayList& rays, std::int32_t first, std::int32_t last, const DrawOptions& options);
    void drawRay(Point ray, const DrawOptions& options);
    void drawTangentAndNormal(Point ray, double slope, ext::Extended angle, bool verbose);
    void drawCurve();
    void logModel();
    void drawReflectedRay(Point ray, ext::Extended angle, const DrawOptions& options);
    template <LogFormatText Text, typename... Args> void logLine(const Args&... args);

    Canvas& canvas;
    Log& log;
    LogFormatter formatter;
    ParabolaModel parabola;
    RayList rayList;
    std::vector<std::int32_t> rowTable;
};

}  // namespace mirror
