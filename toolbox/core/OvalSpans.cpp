/*
 * Stores one inclusive column pair per row where rectangle and reach overlap, and recomputes only
 * when either changes.
 */
#include "OvalSpans.h"

#include <algorithm>

#include "Oval.h"

namespace tb {

void OvalSpans::prepare(const Box& rect, const Box& reach) {
    if (ready_ && rect == rect_ && reach == reach_)
        return;
    ready_ = true;
    rect_ = rect;
    reach_ = reach;
    rows_.clear();
    if (rect.empty())
        return;
    const wedge::Oval oval(rect);
    firstRow_ = std::max(rect.top, reach.top);
    const int endRow = std::min(rect.bottom, reach.bottom);
    for (int y = firstRow_; y < endRow; ++y) {
        wedge::i64 first, last;
        if (!oval.row(y, first, last)) {
            // Keeps entry i on row firstRow_ + i; first > last marks a row without columns.
            rows_.push_back({1, 0});
            continue;
        }
        // last is inclusive, reach.right exclusive, hence the - 1.
        rows_.push_back({static_cast<int>(std::max<wedge::i64>(first, reach.left)),
                         static_cast<int>(std::min<wedge::i64>(last, reach.right - 1))});
    }
}

}  // namespace tb
