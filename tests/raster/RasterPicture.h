#pragma once

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RasterCanvas.h"

// Pictures and pixel sets of a RasterCanvas for its tests.
namespace rastertest {

using mirror::clBlue;
using mirror::clRed;
using mirror::clWhite;
using mirror::Color;
using mirror::RasterCanvas;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

using Pixel = std::pair<std::int64_t, std::int64_t>;
using PixelSet = std::set<Pixel>;

// Pen red, brush blue, so that a picture tells pen, brush and untouched apart.
inline RasterCanvas makeCanvas(std::int32_t width, std::int32_t height)
{
    RasterCanvas canvas(width, height);
    canvas.setPenColor(clRed);
    canvas.setBrushColor(clBlue);
    return canvas;
}

// The window [x, x + w) x [y, y + h) as text: '.' white, 'P' pen, 'B' brush.
inline std::string picture(const RasterCanvas& canvas, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    std::string text;
    for (std::int32_t j = y; j < y + h; ++j) {
        for (std::int32_t i = x; i < x + w; ++i) {
            const Color c = canvas.pixel(i, j);
            text += c == clWhite ? '.' : c == canvas.penColor() ? 'P' : c == canvas.brushColor() ? 'B' : '?';
        }
        text += '\n';
    }
    return text;
}

inline std::string picture(const RasterCanvas& canvas)
{
    return picture(canvas, 0, 0, canvas.width(), canvas.height());
}

inline std::string joinRows(const std::vector<std::string>& rows)
{
    std::string text;
    for (const auto& row : rows) {
        text += row + '\n';
    }
    return text;
}

inline PixelSet nonWhitePixels(const RasterCanvas& canvas)
{
    PixelSet set;
    for (std::int32_t j = 0; j < canvas.height(); ++j) {
        for (std::int32_t i = 0; i < canvas.width(); ++i) {
            if (canvas.pixel(i, j) != clWhite) {
                set.insert({i, j});
            }
        }
    }
    return set;
}

inline PixelSet clipped(const PixelSet& pixels, std::int64_t width, std::int64_t height)
{
    PixelSet set;
    for (const auto& [x, y] : pixels) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            set.insert({x, y});
        }
    }
    return set;
}

inline std::int64_t absolute(std::int64_t v) { return v < 0 ? -v : v; }

struct Box {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

}  // namespace rastertest
