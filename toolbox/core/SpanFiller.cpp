/*
 * Turns one pattern row and a mode into eight keep and set masks, leftmost pixel first, which fit
 * the single formula (pixel & keep) ^ set in every mode.
 */
#include "SpanFiller.h"

namespace tb {

RowMasks rowMasks(std::uint8_t patternRow, TransferMode mode) {
    RowMasks m{};
    for (int column = 0; column < 8; ++column) {
        const bool on = (patternRow >> (7 - column)) & 1;
        Pixel keep = ~Pixel{0};
        Pixel set = 0;
        switch (mode) {
            case TransferMode::Copy:
                keep = 0;
                set = on ? kBlack : kWhite;
                break;
            case TransferMode::Or:
                keep = on ? 0 : ~Pixel{0};
                set = on ? kBlack : 0;
                break;
            case TransferMode::Xor:
                // keep stays all ones: 0x00123456 becomes 0x00EDCBA9, and a second pass restores
                // it.
                set = on ? kColourBits : 0;
                break;
            case TransferMode::Clear:
                keep = on ? 0 : ~Pixel{0};
                set = on ? kWhite : 0;
                break;
        }
        m.keep[column] = keep;
        m.set[column] = set;
    }
    return m;
}

}  // namespace tb
