// The one place where pixels are written for shapes: a run of pixels on one row, combined with
// one row of the pen's pattern in the pen's transfer mode.
#pragma once

#include <cstdint>

#include "Pattern.h"
#include "PixelBuffer.h"

namespace tb {

// Every transfer mode is `pixel = (pixel & keep) ^ set`, with keep and set chosen per pattern bit.
// Eight entries, one per column phase, so the inner loop has no branch.
struct RowMasks {
    Pixel keep[8];
    Pixel set[8];
};

RowMasks rowMasks(std::uint8_t patternRow, TransferMode mode);

// Combines `count` pixels starting at `pixels` whose first pixel lies in local column `localX`.
inline void fillSpan(Pixel* pixels, int count, int localX, const RowMasks& m) {
    int phase = localX & 7;
    for (int i = 0; i < count; ++i) {
        pixels[i] = (pixels[i] & m.keep[phase]) ^ m.set[phase];
        phase = (phase + 1) & 7;
    }
}

}  // namespace tb
