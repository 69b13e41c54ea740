// Exclusive-or spans held back until something needs the pixels.
//
// Drawing a figure to erase it and drawing its moved copy cover mostly the same pixels with the
// same pattern, and two exclusive-ors of one pixel with one pattern cancel. So instead of
// inverting pixels at once, the layer records, for each row, where spans begin and end. When the
// pixels are needed it sorts each row's edges; a pixel lies under an odd number of spans exactly
// between the 1st and 2nd edge, the 3rd and 4th, and so on, and only those pixels are inverted.
// A drag step then costs what changes on screen, not the area of two figures.
#pragma once

#include <vector>

#include "ChangedArea.h"
#include "Pattern.h"
#include "PixelBuffer.h"

namespace tb {

class XorLayer {
  public:
    explicit XorLayer(int height) : edges_(static_cast<std::size_t>(std::max(height, 0))) {}

    bool empty() const { return rows_.empty(); }
    // Held edges, over all rows; a port settles the layer before it grows without bound.
    std::size_t size() const { return held_; }
    // The pattern the held spans were drawn with; spans with another pattern do not cancel them.
    const Pattern& pattern() const { return pattern_; }
    void setPattern(const Pattern& pattern) { pattern_ = pattern; }

    // Holds the span [x0, x1) of row y, which lies inside the buffer.
    void hold(int y, int x0, int x1) {
        std::vector<int>& row = edges_[static_cast<std::size_t>(y)];
        if (row.empty())
            rows_.push_back(y);
        row.push_back(x0);
        row.push_back(x1);
        held_ += 2;
    }

    // Inverts, under the pattern's 1 bits, every pixel covered an odd number of times, notes
    // those pixels in `changed`, and forgets the held spans.
    void apply(PixelBuffer& pixels, ChangedArea& changed);

  private:
    Pattern pattern_;
    std::vector<std::vector<int>> edges_;  // per row, the edges of its held spans
    std::vector<int> rows_;                // the rows holding spans
    std::size_t held_ = 0;
};

}  // namespace tb
