// A block of 32-bit pixels, 0x00RRGGBB, rows top to bottom with no padding.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Geometry.h"

namespace tb {

using Pixel = std::uint32_t;

inline constexpr Pixel kWhite = 0x00FFFFFF;
inline constexpr Pixel kBlack = 0x00000000;
// The bits exclusive-or drawing inverts: red, green and blue; the unused top byte stays as it is.
inline constexpr Pixel kColourBits = 0x00FFFFFF;

class PixelBuffer {
  public:
    PixelBuffer() = default;
    PixelBuffer(int width, int height, Pixel fill = kWhite)
        : width_(width > 0 ? width : 0),
          height_(height > 0 ? height : 0),
          pixels_(static_cast<std::size_t>(width_) * height_, fill) {}

    int width() const { return width_; }
    int height() const { return height_; }
    Box bounds() const { return Box::fromSize(width_, height_); }

    Pixel* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const Pixel* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    Pixel at(int x, int y) const { return row(y)[x]; }
    Pixel& at(int x, int y) { return row(y)[x]; }

    // Copies the pixels of `area` (clipped to both buffers) from `src` at the same positions.
    void copyFrom(const PixelBuffer& src, const Box& area);

    const std::vector<Pixel>& pixels() const { return pixels_; }
    friend bool operator==(const PixelBuffer&, const PixelBuffer&) = default;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

inline void PixelBuffer::copyFrom(const PixelBuffer& src, const Box& area) {
    const Box a = intersect(intersect(area, bounds()), src.bounds());
    for (int y = a.top; y < a.bottom; ++y) {
        std::copy(src.row(y) + a.left, src.row(y) + a.right, row(y) + a.left);
    }
}

}  // namespace tb
