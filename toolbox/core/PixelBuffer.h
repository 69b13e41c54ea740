// A block of 32-bit pixels, 0x00RRGGBB, rows top to bottom with no padding.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "Geometry.h"
#include "PixelMemory.h"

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
        : width_(std::max(width, 0)),
          height_(std::max(height, 0)),
          owned_(size()),
          data_(owned_.data()) {
        std::fill(data_, data_ + size(), fill);
    }
    // A buffer over `memory`, width x height pixels kept by someone else, who keeps it until
    // the buffer is gone. A copy of it owns its pixels.
    static PixelBuffer over(Pixel* memory, int width, int height, Pixel fill = kWhite) {
        PixelBuffer b;
        b.width_ = std::max(width, 0);
        b.height_ = std::max(height, 0);
        b.data_ = memory;
        std::fill(b.data_, b.data_ + b.size(), fill);
        return b;
    }

    PixelBuffer(const PixelBuffer& other)
        : width_(other.width_), height_(other.height_), owned_(size()), data_(owned_.data()) {
        std::copy(other.data_, other.data_ + size(), data_);
    }
    PixelBuffer& operator=(const PixelBuffer& other) {
        if (this != &other) {
            PixelBuffer copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    PixelBuffer(PixelBuffer&& other) noexcept { *this = std::move(other); }
    PixelBuffer& operator=(PixelBuffer&& other) noexcept {
        width_ = other.width_;
        height_ = other.height_;
        owned_ = std::move(other.owned_);
        data_ = other.data_;
        other.width_ = other.height_ = 0;
        other.data_ = nullptr;
        return *this;
    }

    int width() const { return width_; }
    int height() const { return height_; }
    Box bounds() const { return Box::fromSize(width_, height_); }

    Pixel* row(int y) { return data_ + static_cast<std::size_t>(y) * width_; }
    const Pixel* row(int y) const { return data_ + static_cast<std::size_t>(y) * width_; }
    Pixel at(int x, int y) const { return row(y)[x]; }
    Pixel& at(int x, int y) { return row(y)[x]; }

    // Copies the pixels of `area` (clipped to both buffers) from `src` at the same positions.
    void copyFrom(const PixelBuffer& src, const Box& area);

    std::span<const Pixel> pixels() const { return {data_, size()}; }
    friend bool operator==(const PixelBuffer& a, const PixelBuffer& b) {
        return a.width_ == b.width_ && a.height_ == b.height_ &&
               std::equal(a.data_, a.data_ + a.size(), b.data_);
    }

  private:
    std::size_t size() const { return static_cast<std::size_t>(width_) * height_; }

    int width_ = 0;
    int height_ = 0;
    PixelMemory owned_;
    Pixel* data_ = nullptr;
};

inline void PixelBuffer::copyFrom(const PixelBuffer& src, const Box& area) {
    const Box a = intersect(intersect(area, bounds()), src.bounds());
    for (int y = a.top; y < a.bottom; ++y) {
        std::copy(src.row(y) + a.left, src.row(y) + a.right, row(y) + a.left);
    }
}

}  // namespace tb
