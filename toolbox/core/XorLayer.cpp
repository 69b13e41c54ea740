#include "XorLayer.h"

#include <algorithm>

#include "SpanFiller.h"

namespace tb {

void XorLayer::apply(PixelBuffer& pixels, ChangedArea& changed) {
    RowMasks masks[8];
    for (int row = 0; row < 8; ++row)
        masks[row] = rowMasks(pattern_.pat[row], TransferMode::Xor);
    for (int y : rows_) {
        std::vector<int>& edges = edges_[static_cast<std::size_t>(y)];
        std::sort(edges.begin(), edges.end());
        Pixel* row = pixels.row(y);
        // Odd coverage lies between edge pairs; runs that meet are joined.
        for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
            const int from = edges[i];
            int to = edges[i + 1];
            while (i + 2 < edges.size() && edges[i + 2] == to) {
                to = edges[i + 3];
                i += 2;
            }
            if (from >= to)
                continue;
            fillSpan(row + from, to - from, from, masks[y & 7]);
            changed.addRun(y, from, to);
        }
        edges.clear();
    }
    rows_.clear();
    held_ = 0;
}

}  // namespace tb
