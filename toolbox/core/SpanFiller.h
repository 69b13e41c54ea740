// The one place where pixels are written for shapes: a run of pixels on one row, combined with
// one row of the pen's pattern in the pen's transfer mode.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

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
// Whole groups of eight columns go through one unrolled step that compilers turn into vector
// code; the ragged ends go pixel by pixel.
inline void fillSpan(Pixel* pixels, int count, int localX, const RowMasks& m) {
    // Most spans that change are a few pixels of a figure's edge: one pixel at a time.
    if (count < 8) {
        for (int i = 0, phase = localX & 7; i < count; ++i, phase = (phase + 1) & 7)
            pixels[i] = (pixels[i] & m.keep[phase]) ^ m.set[phase];
        return;
    }
    int i = 0;
    for (int phase = localX & 7; phase != 0 && i < count; phase = (phase + 1) & 7, ++i) {
        pixels[i] = (pixels[i] & m.keep[phase]) ^ m.set[phase];
    }
    // Local copies: the masks cannot alias the pixels, so the group step vectorises.
    Pixel keep[8], set[8];
    std::copy(std::begin(m.keep), std::end(m.keep), keep);
    std::copy(std::begin(m.set), std::end(m.set), set);
    for (; i + 8 <= count; i += 8) {
        Pixel* group = pixels + i;
        for (int k = 0; k < 8; ++k)
            group[k] = (group[k] & keep[k]) ^ set[k];
    }
    for (int k = 0; i < count; ++i, ++k)
        pixels[i] = (pixels[i] & keep[k]) ^ set[k];
}

}  // namespace tb
