/*
 * Converts port pixels through three 256-entry tables, one a channel, filled once by the
 * constructor, so that a pixel costs three lookups. The tables rely on masks that `valid` accepts,
 * so a format has to pass it before a converter is made from it. `convert` writes one device row
 * for each port row in the cheapest of three ways, then repeats that row for the scale.
 */
#include "PixelFormat.h"

#include <bit>
#include <cstring>

namespace tb {

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

bool contiguous(std::uint32_t mask) {
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    // Adding 1 to an unbroken run of ones carries past it: 0xF8 shifts to 0x1F, and 0x1F & 0x20 is
    // 0. A gap, as in 0x1B, leaves 0x1B & 0x1C = 0x18.
    return (shifted & (shifted + 1)) == 0;
}

// The channel value for an 8-bit level, at the bits of `mask`. Narrower channels keep the top
// bits; wider ones repeat the level's bits, so that 0 and 255 stay black and full.
std::array<std::uint32_t, 256> channelTable(std::uint32_t mask) {
    std::array<std::uint32_t, 256> table{};
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    for (std::uint32_t level = 0; level < 256; ++level) {
        std::uint32_t v = 0;
        if (bits <= 8) {
            v = level >> (8 - bits);
        } else {
            // Ten bits take two rounds: level 0xFF makes 0xFFFF, and dropping the 6 spare low bits
            // leaves 0x3FF.
            for (int filled = 0; filled < bits; filled += 8)
                v = (v << 8) | level;
            v >>= (((bits + 7) / 8) * 8 - bits);
        }
        table[level] = (v << shift) & mask;
    }
    return table;
}

}  // namespace

bool PixelFormat::isPortFormat() const {
    return bytesPerPixel == 4 && red == 0x00FF0000 && green == 0x0000FF00 && blue == 0x000000FF &&
           msbFirst == !kLittleEndian;
}

bool PixelFormat::valid() const {
    if (bytesPerPixel < 1 || bytesPerPixel > 4)
        return false;
    // Computed in 64 bits because four bytes need a shift by 32, which a 32-bit type can't do.
    const std::uint64_t room = (std::uint64_t{1} << (8 * bytesPerPixel)) - 1;
    for (std::uint32_t mask : {red, green, blue}) {
        // Zero is refused before `contiguous` runs, which would shift a zero mask by its full
        // width of 32.
        if (mask == 0 || mask > room || std::popcount(mask) > 16 || !contiguous(mask))
            return false;
    }
    return (red & green) == 0 && (red & blue) == 0 && (green & blue) == 0;
}

PixelConverter::PixelConverter(const PixelFormat& format)
    : format_(format),
      red_(channelTable(format.red)),
      green_(channelTable(format.green)),
      blue_(channelTable(format.blue)) {}

void PixelConverter::store(std::uint8_t* at, std::uint32_t value) const {
    const int n = format_.bytesPerPixel;
    for (int i = 0; i < n; ++i) {
        // For the two-byte value 0xF800 this stores F8 00 when `msbFirst`, otherwise 00 F8.
        const int byte = format_.msbFirst ? n - 1 - i : i;
        at[i] = static_cast<std::uint8_t>(value >> (8 * byte));
    }
}

void PixelConverter::convert(const PixelBuffer& source, const Box& area, int scale,
                             std::uint8_t* image, int pitch) const {
    const Box a = intersect(area, source.bounds());
    if (a.empty() || scale < 1)
        return;
    const int n = format_.bytesPerPixel;
    const std::size_t rowBytes = static_cast<std::size_t>(a.width()) * scale * n;
    for (int y = a.top; y < a.bottom; ++y) {
        const Pixel* from = source.row(y) + a.left;
        // The image is addressed from the port's origin, not the area's: at scale 2 and 4 bytes a
        // pixel, column 3 starts 24 bytes into its row. Widening before multiplying keeps large
        // offsets from overflowing an int.
        std::uint8_t* first = image + static_cast<std::ptrdiff_t>(y) * scale * pitch +
                              static_cast<std::ptrdiff_t>(a.left) * scale * n;
        if (scale == 1 && format_.isPortFormat()) {
            std::memcpy(first, from, rowBytes);
        } else if (n == 4 && format_.msbFirst == !kLittleEndian) {
            // The common case, a 32-bit pixel in the machine's own order: one store a pixel.
            std::uint8_t* to = first;
            for (int x = 0; x < a.width(); ++x) {
                const std::uint32_t v = value(from[x]);
                for (int k = 0; k < scale; ++k, to += 4)
                    std::memcpy(to, &v, 4);
            }
        } else {
            std::uint8_t* to = first;
            for (int x = 0; x < a.width(); ++x) {
                const std::uint32_t v = value(from[x]);
                for (int k = 0; k < scale; ++k, to += n)
                    store(to, v);
            }
        }
        // The other rows of the block are copies of the first.
        for (int k = 1; k < scale; ++k)
            std::memcpy(first + static_cast<std::ptrdiff_t>(k) * pitch, first, rowBytes);
    }
}

}  // namespace tb
