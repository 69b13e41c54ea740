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
    for (int y = firstRow; y < lastRow; ++y) {
        if (y == rect.top || y == rect.bottom - 1) {
            target.span(y, rect.left, rect.right);
        } else {
            target.span(y, rect.left, rect.left + 1);
            if (rect.right - 1 > rect.left)
                target.span(y, rect.right - 1, rect.right);
        }
    }
}

template void scanFrame(const Box&, FillTarget&);

}  // namespace tb
