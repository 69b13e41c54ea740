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
    // First the runs of odd coverage, from the bits alone; then the pixels. The changed pixels
    // lie scattered along the figure's edges, one cache line or two per run, so the second pass
    // asks for the lines of runs a few ahead while it works on the current one.
    runs_.clear();
    for (int y : rows_) {
        Row& state = rowState_[static_cast<std::size_t>(y)];
        std::uint64_t* words = bits_.data() + static_cast<std::size_t>(y) * wordsPerRow_;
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
                    rest >>= skip;
                    runStart = base + at;
                    odd = true;
                } else {
                    const int len = std::countr_one(rest);
                    if (at + len >= 64)
                        break;  // the run goes on into the next word
                    at += len;
                    rest >>= len;
                    runs_.push_back({y, runStart, base + at});
                    odd = false;
                }
            }
        }
        state = Row{};
    }
    rows_.clear();

    RowMasks masks[8];
    for (int row = 0; row < 8; ++row)
        masks[row] = rowMasks(pattern_.pat[row], TransferMode::Xor);
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        if (i + kAhead < runs_.size()) {
            const Run& next = runs_[i + kAhead];
            __builtin_prefetch(pixels.row(next.y) + next.x0, 1);
        }
        const Run& run = runs_[i];
        fillSpan(pixels.row(run.y) + run.x0, run.x1 - run.x0, run.x0, masks[run.y & 7]);
        changed.addRun(run.y, run.x0, run.x1);
    }
}

}  // namespace tb
