#include "XorLayer.h"

#include <algorithm>
#include <bit>

#include "SpanFiller.h"

namespace tb {

XorLayer::XorLayer(int width, int height)
    : wordsPerRow_(std::max(width, 0) / 64 + 1),
      bits_(static_cast<std::size_t>(wordsPerRow_) * std::max(height, 0)),
      rowState_(static_cast<std::size_t>(std::max(height, 0))) {}

namespace {

// Bit i of the result is the parity of bits 0..i of `bits`.
std::uint64_t runningParity(std::uint64_t bits) {
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

}  // namespace

void XorLayer::apply(PixelBuffer& pixels, ChangedArea& changed) {
    RowMasks masks[8];
    for (int row = 0; row < 8; ++row)
        masks[row] = rowMasks(pattern_.pat[row], TransferMode::Xor);
    for (int y : rows_) {
        Row& state = rowState_[static_cast<std::size_t>(y)];
        std::uint64_t* words = bits_.data() + static_cast<std::size_t>(y) * wordsPerRow_;
        Pixel* row = pixels.row(y);
        const RowMasks& m = masks[y & 7];
        auto invert = [&](int from, int to) {
            fillSpan(row + from, to - from, from, m);
            changed.addRun(y, from, to);
        };
        // Odd coverage runs from a bit where the parity turns 1 to the next where it turns 0;
        // a run may go on across words, and ends by the last word because bits come in pairs.
        bool odd = false;
        int runStart = 0;
        for (int w = state.firstWord; w <= state.lastWord; ++w) {
            std::uint64_t parity = runningParity(words[w]);
            words[w] = 0;
            if (odd)
                parity = ~parity;
            const int base = w * 64;
            std::uint64_t rest = parity;
            int at = 0;
            while (at < 64) {
                if (!odd) {
                    if (rest == 0)
                        break;
                    const int skip = std::countr_zero(rest);
                    at += skip;
                    rest = skip < 64 ? rest >> skip : 0;
                    runStart = base + at;
                    odd = true;
                } else {
                    const int len = std::countr_one(rest);
                    if (at + len >= 64)
                        break;  // the run goes on into the next word
                    at += len;
                    rest >>= len;
                    invert(runStart, base + at);
                    odd = false;
                }
            }
        }
        state = Row{};
    }
    rows_.clear();
}

}  // namespace tb
