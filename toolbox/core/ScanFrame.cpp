/*
 * Walks the rectangle's rows within the target's reach and leaves the columns to frameRow,
 * compiled here for the one target Shapes.h declares extern.
 */
#include <algorithm>

#include "Shapes.h"

namespace tb {

template <class Target>
void scanFrame(const Box& rect, Target& target) {
    if (rect.empty())
        return;
    const Box& reach = target.reach();
    const int firstRow = std::max(rect.top, reach.top);
    const int lastRow = std::min(rect.bottom, reach.bottom);  // exclusive
    for (int y = firstRow; y < lastRow; ++y)
        frameRow(rect, y, target);
}

template void scanFrame(const Box&, FillTarget&);

}  // namespace tb
