#include "Port.h"

#include <algorithm>

#include "Shapes.h"
#include "SpanTarget.h"

namespace tb {

namespace {

// The screen's own memory where it offers some, so that flushes copy nothing.
PixelBuffer pixelsFor(int width, int height, Screen* screen) {
    if (screen != nullptr) {
        if (Pixel* shared = screen->sharedPixels(width, height))
            return PixelBuffer(width, height, shared);
    }
    return PixelBuffer(width, height);
}

}  // namespace

Port::Port(int width, int height, Screen* screen)
    : pixels_(pixelsFor(width, height, screen)),
      visible_(pixels_.bounds()),
      held_(pixels_.width(), pixels_.height()),
      changed_(pixels_.width(), pixels_.height()),
      screen_(screen) {}

void Port::setVisibleRegion(const Region& region) {
    visible_ = region.intersected(bounds());
}

void Port::setGlobalOrigin(int left, int top) {
    globalLeft_ = left;
    globalTop_ = top;
}

void Port::beforeWriting() {
    if (screen_ != nullptr)
        screen_->beforeWriting();
}

void Port::settle() {
    if (!held_.empty()) {
        beforeWriting();
        held_.apply(pixels_, changed_);
    }
}

template <class Shape>
void Port::draw(const Shape& shape) {
    if (pen_.mode == TransferMode::Xor) {
        // Held spans only cancel against spans of the same pattern.
        if (!held_.empty() && held_.pattern() != pen_.pattern)
            settle();
        held_.setPattern(pen_.pattern);
        SpanTarget target(pixels_, visible_, held_);
        shape(target);
        return;
    }
    settle();
    beforeWriting();
    SpanTarget target(pixels_, visible_, pen_, changed_);
    shape(target);
}

void Port::frameRect(const Rect& rect) {
    draw([&](SpanTarget& target) { scanFrame(Box::fromRect(rect), target); });
}

void Port::paintArc(const Rect& rect, int startAngle, int arcAngle) {
    draw([&](SpanTarget& target) {
        ovals_.prepare(Box::fromRect(rect), target.reach());
        scanWedge(ovals_, startAngle, arcAngle, target);
    });
}

void Port::fillBox(const Box& box, Pixel colour) {
    settle();
    beforeWriting();
    const Box area = intersect(box, bounds());
    for (int y = area.top; y < area.bottom; ++y) {
        std::fill(pixels_.row(y) + area.left, pixels_.row(y) + area.right, colour);
    }
    changed_.add(area);
}

void Port::markChanged(const Box& box) {
    changed_.add(intersect(box, bounds()));
}

void Port::flush(const Region& area) {
    settle();
    send(changed_.take(area.intersected(visible_)));
}

void Port::repaint(const Region& area) {
    settle();
    const Region wanted = area.intersected(visible_);
    changed_.take(wanted);
    send(wanted.boxes());
}

void Port::send(const std::vector<Box>& areas) {
    if (screen_ != nullptr)
        screen_->present(pixels_, areas);
}

}  // namespace tb
