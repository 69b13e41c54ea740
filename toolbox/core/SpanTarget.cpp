#include "SpanTarget.h"

#include <algorithm>

namespace tb {

SpanTarget::SpanTarget(PixelBuffer& pixels, const Region& clip, const Pen& pen, Region& changed)
    : pixels_(pixels),
      clip_(clip),
      reach_(intersect(clip.bounds(), pixels.bounds())),
      pen_(pen),
      changed_(changed) {
    for (int row = 0; row < 8; ++row)
        masks_[row] = rowMasks(pen.pattern.pat[row], pen.mode);
}

SpanTarget::~SpanTarget() {
    if (touched_.empty())
        return;
    for (const Box& b : clip_.boxes())
        changed_.add(intersect(touched_, b));
}

void SpanTarget::span(int y, int x0, int x1) {
    if (y < reach_.top || y >= reach_.bottom)
        return;
    x0 = std::max(x0, reach_.left);
    x1 = std::min(x1, reach_.right);
    if (x0 >= x1)
        return;
    Pixel* row = pixels_.row(y);
    const RowMasks& masks = masks_[y & 7];
    for (const Box& b : clip_.boxes()) {
        if (y < b.top || y >= b.bottom)
            continue;
        const int from = std::max(x0, b.left);
        const int to = std::min(x1, b.right);
        if (from >= to)
            continue;
        fillSpan(row + from, to - from, from, masks);
        touched_ = unite(touched_, Box{from, y, to, y + 1});
    }
}

}  // namespace tb
