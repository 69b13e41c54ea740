#include "Port.h"

#include <algorithm>

#include "Shapes.h"
#include "SpanTarget.h"

namespace tb {

Port::Port(int width, int height, Screen* screen)
    : pixels_(width, height), visible_(pixels_.bounds()), screen_(screen) {}

void Port::setVisibleRegion(const Region& region) {
    visible_ = region.intersected(bounds());
}

void Port::setGlobalOrigin(int left, int top) {
    globalLeft_ = left;
    globalTop_ = top;
}

void Port::frameRect(const Rect& rect) {
    SpanTarget target(pixels_, visible_, pen_, changed_);
    scanFrame(Box::fromRect(rect), target);
}

void Port::paintArc(const Rect& rect, int startAngle, int arcAngle) {
    SpanTarget target(pixels_, visible_, pen_, changed_);
    scanWedge(Box::fromRect(rect), startAngle, arcAngle, target);
}

void Port::fillBox(const Box& box, Pixel colour) {
    const Box area = intersect(box, bounds());
    for (int y = area.top; y < area.bottom; ++y) {
        std::fill(pixels_.row(y) + area.left, pixels_.row(y) + area.right, colour);
    }
    markChanged(area);
}

void Port::markChanged(const Box& box) {
    changed_.add(intersect(box, bounds()));
}

void Port::flush(const Region& area) {
    const Region wanted = area.intersected(visible_);
    const Region sent = changed_.intersected(wanted);
    changed_.subtract(wanted);
    send(sent);
}

void Port::repaint(const Region& area) {
    const Region wanted = area.intersected(visible_);
    changed_.subtract(wanted);
    send(wanted);
}

void Port::send(const Region& area) {
    if (screen_ != nullptr)
        screen_->present(pixels_, area.boxes());
}

}  // namespace tb
