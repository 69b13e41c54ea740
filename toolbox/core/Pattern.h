// 8x8 one-bit patterns and the transfer modes that combine them with pixels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tb {

// Eight rows, top row first; the most significant bit of a row is its leftmost pixel.
// A pattern is aligned to a port's local coordinates: pixel (x, y) uses row y mod 8 and
// bit 7 - (x mod 8), so neighbouring shapes drawn with one pattern line up.
struct Pattern {
    std::array<std::uint8_t, 8> pat{};

    bool bit(int x, int y) const { return (pat[y & 7] >> (7 - (x & 7))) & 1; }
    friend bool operator==(const Pattern&, const Pattern&) = default;
};

inline constexpr Pattern kBlackPattern{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// How the pen's pattern combines with the pixels under a shape. Where the pattern bit is 1:
// Copy paints black, Or paints black, Xor inverts the colour, Clear paints white. Where it is 0:
// Copy paints white and the other modes leave the pixel alone.
enum class TransferMode : int { Copy = 0, Or = 1, Xor = 2, Clear = 3 };

// The mode with this number; none when the toolbox knows no such mode.
inline std::optional<TransferMode> transferModeFromNumber(int number) {
    if (number < 0 || number > 3)
        return std::nullopt;
    return static_cast<TransferMode>(number);
}

struct Pen {
    TransferMode mode = TransferMode::Copy;
    Pattern pattern = kBlackPattern;
    friend bool operator==(const Pen&, const Pen&) = default;
};

}  // namespace tb
