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

// The rounded box as spans, a row at a time, on the rows the target can show.
void roundBoxSpans(const Box& box, int radius, PaintTarget& target) {
    const Box rows = intersect(box, target.reach());
    for (int y = rows.top; y < rows.bottom; ++y) {
        const int in = rowInset(box, radius, y);
        target.span(y, box.left + in, box.right - in);
    }
}

}  // namespace

Box inset(const Box& box, int by) {
    const Box shrunk = Box::ltrb(box.left + by, box.top + by, box.right - by, box.bottom - by);
    return shrunk.empty() ? Box{} : shrunk;
}

void fillRoundBox(Port& port, const Box& box, int radius, Pixel colour) {
    port.paint({colour, false}, [&](PaintTarget& target) { roundBoxSpans(box, radius, target); });
}

void invertRoundBox(Port& port, const Box& box, int radius) {
    port.paint({kBlack, true}, [&](PaintTarget& target) { roundBoxSpans(box, radius, target); });
}

void frameBox(Port& port, const Box& box, Pixel colour) {
    if (box.empty())
        return;
    port.fillBox(tb::Box::ltrb(box.left, box.top, box.right, box.top + 1), colour);
    port.fillBox(tb::Box::ltrb(box.left, box.bottom - 1, box.right, box.bottom), colour);
    port.fillBox(tb::Box::ltrb(box.left, box.top, box.left + 1, box.bottom), colour);
    port.fillBox(tb::Box::ltrb(box.right - 1, box.top, box.right, box.bottom), colour);
}

}  // namespace tb
