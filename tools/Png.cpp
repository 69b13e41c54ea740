/*
 * Unpacks the pixels into a tight RGB byte array, then has libpng encode it to a stdio stream.
 * Encoding, flushing and closing all run before any of their results is reported, so those error
 * returns leave no open handle.
 */
#include "Png.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tools {

std::string writePng(const std::filesystem::path& file, const tb::PixelBuffer& image) {
    const std::string name = file.string();
    if (image.width() == 0 || image.height() == 0)
        return name + ": a picture with no pixels cannot be written";

    // 0x00RRGGBB to the bytes R, G, B.
    std::vector<std::uint8_t> rgb;
    rgb.reserve(image.pixels().size() * 3);
    for (const tb::Pixel p : image.pixels()) {
        // The casts keep the low eight bits: 0x00336699 gives 0x33, then 0x3366 cut to 0x66, then
        // 0x99.
        rgb.push_back(static_cast<std::uint8_t>(p >> 16));
        rgb.push_back(static_cast<std::uint8_t>(p >> 8));
        rgb.push_back(static_cast<std::uint8_t>(p));
    }

    // libpng's simplified interface reports its faults in the image record rather than by a
    // long jump, so no C++ frame is skipped.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    png.format = PNG_FORMAT_RGB;

    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (out == nullptr)
        return name + ": cannot be written: " + std::strerror(errno);
    // A row stride of 0 means rows of width * 3 bytes with no padding, as rgb was filled.
    const bool written = png_image_write_to_stdio(&png, out, 0, rgb.data(), 0, nullptr) != 0;
    const std::string pngMessage = png.message;
    png_image_free(&png);
    // Buffered bytes may fail to reach the disk only now, after libpng has reported success.
    const bool flushed = std::fflush(out) == 0 && std::ferror(out) == 0;
    // Saved because fclose may overwrite errno.
    const int flushError = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written)
        return name + ": cannot be written: " + pngMessage;
    if (!flushed || !closed)
        return name + ": cannot be written: " + std::strerror(flushed ? errno : flushError);
    return {};
}

}  // namespace tools
