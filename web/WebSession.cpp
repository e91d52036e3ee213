/*
 * Runs session events against an in-memory raster and keeps their outcome for a page to poll. Each
 * event replaces the stored failure, so its text lasts only until the next event. The RGBA copy
 * changes only at construction and in paint().
 */
#include "WebSession.h"

#include <utility>

WebSession::WebSession(std::int32_t width, std::int32_t height)
    : raster(width, height), lines(log), session(raster, log, [this] { repaintRequested = true; }),
      rgbaPixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
{
    // Makes rgba() match the raster before the first paint.
    copyPixels();
}

bool WebSession::activate() { return failed(session.activate()); }

bool WebSession::click(std::int32_t y) { return failed(session.click(y)); }

bool WebSession::newParabola() { return failed(session.newParabola()); }

bool WebSession::paint()
{
    const bool result = failed(session.paint());
    copyPixels();
    return result;
}

bool WebSession::takeRepaintRequest()
{
    const bool requested = repaintRequested;
    repaintRequested = false;
    return requested;
}

bool WebSession::failed(std::optional<mirror::Failure> result)
{
    failure = std::move(result);
    return failure.has_value();
}

// 0xFFRRGGBB words to the byte order of a canvas's image data.
void WebSession::copyPixels()
{
    const std::uint32_t* source = raster.pixels();
    std::uint8_t* target = rgbaPixels.data();
    // Widened before multiplying, so the product is not computed in 32-bit signed arithmetic.
    const std::size_t count = static_cast<std::size_t>(raster.width()) * static_cast<std::size_t>(raster.height());
    for (std::size_t i = 0; i < count; ++i, target += 4) {
        const std::uint32_t pixel = source[i];
        // Shifts give the same order on any host: 0xFF102030 becomes the bytes 10, 20, 30, FF.
        target[0] = static_cast<std::uint8_t>(pixel >> 16);
        target[1] = static_cast<std::uint8_t>(pixel >> 8);
        target[2] = static_cast<std::uint8_t>(pixel);
        target[3] = static_cast<std::uint8_t>(pixel >> 24);
    }
}
