/*
 * Gathers areas as column bits, one set for each band of rows, so that overlapping areas merge
 * until `take` turns them into boxes.
 */
#include "WaitingAreas.h"

#include <algorithm>

namespace tb {

WaitingAreas::WaitingAreas(int width, int height, int rows)
    : height_(std::max(height, 0)),
      rows_(std::max(rows, 1)),
      bands_(static_cast<std::size_t>((height_ + rows_ - 1) / rows_), ColumnBits(width)),
      first_(static_cast<int>(bands_.size())),
      last_(-1) {}

void WaitingAreas::add(const std::vector<Box>& areas) {
    for (const Box& a : areas) {
        if (a.empty())
            continue;
        // `bottom` of a box is exclusive, hence the 1: with 16 rows a band, a box from 10 to 32
        // touches bands 0 and 1, not 2.
        const int top = a.top / rows_, bottom = (a.bottom - 1) / rows_;
        for (int band = top; band <= bottom; ++band)
            bands_[static_cast<std::size_t>(band)].mark(a.left, a.right);
        first_ = std::min(first_, top);
        last_ = std::max(last_, bottom);
    }
}

const std::vector<Box>& WaitingAreas::take(int gap) {
    taken_.clear();
    for (int band = first_; band <= last_; ++band) {
        const int top = band * rows_, bottom = std::min(top + rows_, height_);
        bands_[static_cast<std::size_t>(band)].take(gap, [&](int left, int right) {
            taken_.push_back(Box::ltrb(left, top, right, bottom));
        });
    }
    // A first band past the last means nothing waits, so another take straight after returns an
    // empty list.
    first_ = static_cast<int>(bands_.size());
    last_ = -1;
    return taken_;
}

}  // namespace tb
