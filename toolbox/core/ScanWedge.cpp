#include <algorithm>

#include "Angles.h"
#include "Shapes.h"
#include "WedgeRows.h"

namespace tb {

WedgeRows::WedgeRows(const OvalSpans& spans, int startAngle, int arcAngle)
    : spans_(&spans),
      oval_(spans.rect()),
      begin_(oval_, normalizedDegrees(arcAngle < 0 ? startAngle + arcAngle : startAngle)),
      end_(oval_, normalizedDegrees(arcAngle < 0 ? startAngle : startAngle + arcAngle)) {
    const Box& rect = spans.rect();
    if (rect.empty() || arcAngle == 0)
        return;
    whole_ = arcAngle >= 360 || arcAngle <= -360;
    narrow_ = (arcAngle < 0 ? -arcAngle : arcAngle) <= 180;
    firstRow_ = std::max(rect.top, spans.reach().top);
    endRow_ = std::min(rect.bottom, spans.reach().bottom);
    if (!whole_) {
        // Only the rows the sector reaches: it spans from the centre to its two edges' ends on
        // the oval, and to the oval's top or bottom where its angles pass 0 or 180 degrees. A
        // point at angle t lies 2 cos(t) H / 2 doubled units above the centre, for an oval H
        // pixels high. A row more each way keeps the bound safe from the table's rounding.
        const int start = normalizedDegrees(arcAngle < 0 ? startAngle + arcAngle : startAngle);
        const int arc = arcAngle < 0 ? -arcAngle : arcAngle;
        const auto passes = [&](int angle) {
            return (start <= angle && angle <= start + arc) ||
                   (start <= angle + 360 && angle + 360 <= start + arc);
        };
        wedge::i64 highest = 0, lowest = 0;  // cos, scaled; the centre is cos 0
        for (const int angle : {start, start + arc}) {
            const wedge::i64 c = directionOf(angle).cos;
            highest = std::max(highest, c);
            lowest = std::min(lowest, c);
        }
        if (passes(0))
            highest = kAngleScale;
        if (passes(180))
            lowest = -kAngleScale;
        const wedge::i64 h = rect.height();
        const wedge::i64 sumY = wedge::i64{rect.top} + rect.bottom;
        const wedge::i64 topY = wedge::floorDiv(-highest * h, kAngleScale);  // doubled units
        const wedge::i64 bottomY = -wedge::floorDiv(lowest * h, kAngleScale);
        const wedge::i64 top = wedge::floorDiv(topY + sumY - 1, 2) - 1;
        const wedge::i64 bottom = wedge::floorDiv(bottomY + sumY - 1, 2) + 2;  // exclusive
        firstRow_ = static_cast<int>(std::max<wedge::i64>(firstRow_, top));
        endRow_ = static_cast<int>(std::min<wedge::i64>(endRow_, bottom));
    }
    endRow_ = std::max(firstRow_, endRow_);
    begin_.startAt(firstRow_);
    end_.startAt(firstRow_);
}

template <class Target>
void scanWedge(const Box& rect, int startAngle, int arcAngle, Target& target) {
    OvalSpans oval;
    oval.prepare(rect, target.reach());
    scanWedge(oval, startAngle, arcAngle, target);
}

template <class Target>
void scanWedge(const OvalSpans& spans, int startAngle, int arcAngle, Target& target) {
    WedgeRows wedge(spans, startAngle, arcAngle);
    Columns runs[2];
    for (int y = wedge.firstRow(); y < wedge.endRow(); ++y) {
        const int count = wedge.next(y, runs);
        for (int i = 0; i < count; ++i)
            target.span(y, runs[i].x0, runs[i].x1);
    }
}

template void scanWedge(const Box&, int, int, FillTarget&);
template void scanWedge(const OvalSpans&, int, int, FillTarget&);

}  // namespace tb
