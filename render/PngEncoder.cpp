/*
 * Turns the canvas pixels into a PNG in memory through libpng. The encode method converts the
 * pixels to RGB bytes, sets up the callbacks and owns the buffers, while write makes the libpng
 * calls that may jump out. An error goes from keepError, which fills encode's error string, back
 * to the setjmp in write, which returns false; encode then frees the libpng structures and throws.
 */
#include "PngEncoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace mirror {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void noFlush(png_structp) { }

// libpng reports its errors by longjmp; the message is kept for the throw.
void keepError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    // An error handler must not return to libpng, so control goes back to the setjmp in write.
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) { }

// The rows, converted before libpng starts, so that no C++ object with a
// destructor lives between setjmp and a longjmp.
std::vector<png_byte> rgbRows(const RasterCanvas& raster)
{
    const std::size_t width = static_cast<std::size_t>(raster.width());
    const std::size_t count = width * static_cast<std::size_t>(raster.height());
    std::vector<png_byte> rgb(count * 3);
    const std::uint32_t* pixels = raster.pixels();
    for (std::size_t i = 0; i < count; ++i) {
        // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the casts drop the higher
        // bits, so 0x00112233 gives 11, 22 and 33 in hex.
        rgb[3 * i] = static_cast<png_byte>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<png_byte>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<png_byte>(pixels[i]);
    }
    return rgb;
}

bool write(png_structp png, png_infop info, const RasterCanvas& raster, std::vector<png_byte>& rgb,
           std::vector<png_bytep>& rows)
{
    // setjmp gives 0 when first called and nonzero when keepError jumps back here.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(raster.width()), static_cast<png_uint_32>(raster.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const std::size_t stride = static_cast<std::size_t>(raster.width()) * 3;
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = rgb.data() + y * stride;
    // Only pointers are handed over, so rgb and rows must outlive png_write_png.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

std::string PngEncoder::encode(const RasterCanvas& raster)
{
    // PNG has no image without pixels.
    if (raster.width() <= 0 || raster.height() <= 0)
        throw std::runtime_error("a PNG image cannot be " + std::to_string(raster.width()) + " x "
                                 + std::to_string(raster.height()) + " pixels");
    std::vector<png_byte> rgb = rgbRows(raster);
    std::vector<png_bytep> rows(static_cast<std::size_t>(raster.height()));
    std::string out;
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, keepError, ignoreWarning);
    if (png == nullptr)
        throw std::runtime_error("libpng could not start");
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng could not start");
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    const bool written = write(png, info, raster, rgb, rows);
    // Reached after success and failure alike, so the structures are freed before the throw.
    png_destroy_write_struct(&png, &info);
    if (!written)
        throw std::runtime_error("libpng: " + error);
    return out;
}

}  // namespace mirror
