#include "Bands.h"

#include <algorithm>

namespace tb {

const std::vector<Box>& Bands::of(const std::vector<Box>& boxes, int rows, int gap) {
    bands_.clear();
    order_.clear();
    for (const Box& b : boxes) {
        if (!b.empty())
            order_.push_back(&b);
    }
    // The boxes are usually two lists each in order of rows (what an image lacks, then a
    // flush's areas): those are merged, anything else sorted. Boxes of the same top keep
    // their order either way (the pointers are into one vector), and nothing is allocated
    // once the vectors have grown.
    const auto above = [](const Box* a, const Box* b) {
        return a->top < b->top || (a->top == b->top && a < b);
    };
    const auto split = std::is_sorted_until(order_.begin(), order_.end(), above);
    if (split != order_.end()) {
        if (std::is_sorted(split, order_.end(), above)) {
            merged_.resize(order_.size());
            std::merge(order_.begin(), split, split, order_.end(), merged_.begin(), above);
            order_.swap(merged_);
        } else {
            std::sort(order_.begin(), order_.end(), above);
        }
    }
    // Down the bands, with the boxes that reach into the band at hand.
    active_.clear();
    std::size_t next = 0;
    int top = 0;
    while (next < order_.size() || !active_.empty()) {
        if (active_.empty())
            top = order_[next]->top / rows * rows;
        const int bottom = std::min(top + rows, height_);
        for (; next < order_.size() && order_[next]->top < bottom; ++next)
            active_.push_back(order_[next]);
        for (const Box* b : active_)
            columns_.mark(b->left, b->right);
        std::erase_if(active_, [&](const Box* b) { return b->bottom <= bottom; });
        columns_.take(gap, [&](int left, int right) {
            bands_.push_back(Box::ltrb(left, top, right, bottom));
        });
        top = bottom;
    }
    return bands_;
}

}  // namespace tb
