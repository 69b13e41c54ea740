#include "SpanTarget.h"

#include <algorithm>

namespace tb {

SpanTarget::SpanTarget(PixelBuffer& pixels, const Region& clip, const Pen& pen,
                       ChangedArea& changed)
    : firstPixel_(pixels.row(0)),
      stride_(pixels.width()),
      clip_(clip),
      reach_(intersect(clip.bounds(), pixels.bounds())),
      changed_(&changed) {
    for (int row = 0; row < 8; ++row)
        masks_[row] = rowMasks(pen.pattern.pat[row], pen.mode);
}

SpanTarget::SpanTarget(const PixelBuffer& pixels, const Region& clip, XorLayer& layer)
    : clip_(clip), reach_(intersect(clip.bounds(), pixels.bounds())), masks_{}, layer_(&layer) {}

void SpanTarget::span(int y, int x0, int x1) {
    if (y < reach_.top || y >= reach_.bottom)
        return;
    x0 = std::max(x0, reach_.left);
    x1 = std::min(x1, reach_.right);
    if (x0 >= x1)
        return;
    for (const Box& b : clip_.boxes()) {
        if (y < b.top || y >= b.bottom)
            continue;
        const int from = std::max(x0, b.left);
        const int to = std::min(x1, b.right);
        if (from >= to)
            continue;
        if (layer_ != nullptr) {
            layer_->hold(y, from, to);
            continue;
        }
        fillSpan(firstPixel_ + static_cast<std::ptrdiff_t>(y) * stride_ + from, to - from, from,
                 masks_[y & 7]);
        changed_->addRun(y, from, to);
    }
}

}  // namespace tb
