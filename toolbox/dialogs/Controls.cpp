#include "Controls.h"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {

// How far row `y` of the rounded box starts inside the box's left and right edges.
int rowInset(const Box& box, int radius, int y) {
    const int r = std::clamp(radius, 0, std::min(box.width(), box.height()) / 2);
    const int fromEdge = std::min(y - box.top, box.bottom - 1 - y);
    if (fromEdge >= r)
        return 0;
    const double dy = r - fromEdge - 0.5;
    return r - static_cast<int>(std::lround(std::sqrt(r * r - dy * dy)));
}

// Calls `span(y, left, right)` for each row of the rounded box, clipped to the port.
template <typename Span>
void forEachRow(const Port& port, const Box& box, int radius, Span span) {
    const Box clipped = intersect(box, port.bounds());
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        const int in = rowInset(box, radius, y);
        const int left = std::max(box.left + in, clipped.left);
        const int right = std::min(box.right - in, clipped.right);
        if (left < right)
            span(y, left, right);
    }
}

}  // namespace

Box inset(const Box& box, int by) {
    const Box shrunk{box.left + by, box.top + by, box.right - by, box.bottom - by};
    return shrunk.empty() ? Box{} : shrunk;
}

void fillRoundBox(Port& port, const Box& box, int radius, Pixel colour) {
    PixelBuffer& pixels = port.pixelsForWriting();
    forEachRow(port, box, radius, [&](int y, int left, int right) {
        std::fill(pixels.row(y) + left, pixels.row(y) + right, colour);
    });
    port.markChanged(box);
}

void invertRoundBox(Port& port, const Box& box, int radius) {
    PixelBuffer& pixels = port.pixelsForWriting();
    forEachRow(port, box, radius, [&](int y, int left, int right) {
        for (Pixel* p = pixels.row(y) + left; p != pixels.row(y) + right; ++p)
            *p ^= kColourBits;
    });
    port.markChanged(box);
}

void frameBox(Port& port, const Box& box, Pixel colour) {
    if (box.empty())
        return;
    port.fillBox({box.left, box.top, box.right, box.top + 1}, colour);
    port.fillBox({box.left, box.bottom - 1, box.right, box.bottom}, colour);
    port.fillBox({box.left, box.top, box.left + 1, box.bottom}, colour);
    port.fillBox({box.right - 1, box.top, box.right, box.bottom}, colour);
}

}  // namespace tb
