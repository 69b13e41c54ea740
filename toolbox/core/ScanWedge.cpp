#include <algorithm>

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
    endRow_ = std::max(firstRow_, std::min(rect.bottom, spans.reach().bottom));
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
