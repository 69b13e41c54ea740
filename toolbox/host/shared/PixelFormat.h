// How a window system lays out the pixels of its images, and the conversion of a port's pixels
// (0x00RRGGBB, 32 bits) into such an image, scaled up by a whole factor. Used by the hosts
// whose window system reads images in its own format; nothing here talks to a window system.
#pragma once

#include <array>
#include <cstdint>

#include "core/Geometry.h"
#include "core/PixelBuffer.h"

namespace tb {

// A true-colour layout: each pixel is `bytesPerPixel` bytes (1 to 4) holding the three
// channels at the bits of their masks, stored least significant byte first unless `msbFirst`.
struct PixelFormat {
    int bytesPerPixel = 4;
    std::uint32_t red = 0x00FF0000;
    std::uint32_t green = 0x0000FF00;
    std::uint32_t blue = 0x000000FF;
    bool msbFirst = false;

    // Whether an image in this format holds exactly a port's pixels, so that converting into
    // it at scale 1 is a plain copy of each row.
    bool isPortFormat() const;
    // Whether the masks describe a layout the converter can write: each non-empty, at most 16
    // bits, contiguous, within the pixel, and not overlapping.
    bool valid() const;
    friend bool operator==(const PixelFormat&, const PixelFormat&) = default;
};

// Writes port pixels in a format, each pixel as a `scale` x `scale` block.
class PixelConverter {
  public:
    explicit PixelConverter(const PixelFormat& format);

    const PixelFormat& format() const { return format_; }
    // The device value of one port pixel.
    std::uint32_t value(Pixel pixel) const {
        return red_[(pixel >> 16) & 0xFF] | green_[(pixel >> 8) & 0xFF] | blue_[pixel & 0xFF];
    }
    // Converts the pixels of `area` (inside `source`) into `image`, whose rows are `pitch` bytes
    // apart and which holds at least the scaled area: port pixel (x, y) becomes the block of
    // device pixels [x * scale, (x + 1) * scale) x [y * scale, (y + 1) * scale).
    void convert(const PixelBuffer& source, const Box& area, int scale, std::uint8_t* image,
                 int pitch) const;

  private:
    void store(std::uint8_t* at, std::uint32_t value) const;

    PixelFormat format_;
    std::array<std::uint32_t, 256> red_{}, green_{}, blue_{};
};

}  // namespace tb
