// Exclusive-or spans held back until something needs the pixels.
//
// Drawing a figure to erase it and drawing its moved copy cover mostly the same pixels with the
// same pattern, and two exclusive-ors of one pixel with one pattern cancel. So instead of
// inverting pixels at once, the layer flips one bit where each span begins and one where it
// ends, in a bit row per pixel row. A pixel lies under an odd number of spans exactly where the
// running parity of those bits is 1, and only those pixels are inverted when the layer is
// applied. A drag step then costs what changes on screen, not the area of two figures, and the
// layer never grows however much is drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "ChangedArea.h"
#include "Pattern.h"
#include "PixelBuffer.h"

namespace tb {

class XorLayer {
  public:
    XorLayer(int width, int height);

    bool empty() const { return rows_.empty(); }
    // The pattern the held spans were drawn with; spans with another pattern do not cancel them.
    const Pattern& pattern() const { return pattern_; }
    void setPattern(const Pattern& pattern) { pattern_ = pattern; }

    // Holds the span [x0, x1) of row y, which lies inside the buffer.
    void hold(int y, int x0, int x1) {
        Row& row = rowState_[static_cast<std::size_t>(y)];
        if (row.firstWord > row.lastWord)
            rows_.push_back(y);
        flip(row, y, x0);
        flip(row, y, x1);
    }

    // Inverts, under the pattern's 1 bits, every pixel covered an odd number of times, notes
    // those pixels in `changed`, and forgets the held spans.
    void apply(PixelBuffer& pixels, ChangedArea& changed);

  private:
    struct Row {
        int firstWord = 1, lastWord = 0;  // the words holding flipped bits; none when first > last
    };

    void flip(Row& row, int y, int x) {
        const int word = x >> 6;
        bits_[static_cast<std::size_t>(y) * wordsPerRow_ + word] ^= std::uint64_t{1} << (x & 63);
        if (row.firstWord > row.lastWord) {
            row.firstWord = row.lastWord = word;
        } else {
            row.firstWord = std::min(row.firstWord, word);
            row.lastWord = std::max(row.lastWord, word);
        }
    }

    Pattern pattern_;
    int wordsPerRow_;                  // bits for columns 0..width: a span may end at width
    std::vector<std::uint64_t> bits_;  // per row, where spans begin and end
    std::vector<Row> rowState_;
    std::vector<int> rows_;  // the rows holding spans

    struct Run {
        int y, x0, x1;
    };
    std::vector<Run> runs_;  // kept between calls, so that settling allocates nothing
};

}  // namespace tb
