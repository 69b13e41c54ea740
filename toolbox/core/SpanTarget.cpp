/*
 * Builds the pen's eight mask rows once, so each span only picks one by y & 7.
 */
#include "SpanTarget.h"

namespace tb {

FillSpans::FillSpans(PixelBuffer& pixels, const Pen& pen, ChangedArea& changed)
    : firstPixel_(pixels.row(0)), stride_(pixels.width()), changed_(&changed) {
    for (int row = 0; row < 8; ++row)
        masks_[row] = rowMasks(pen.pattern.pat[row], pen.mode);
}

}  // namespace tb
